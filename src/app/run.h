#pragma once
// The run from start to end: the summary drawn, the log read, the report
// texts built and the requested report files appended.

#include <span>

#include "app/display_kinds.h"
#include "text/text_console.h"

namespace talwnd {

// Ends normally, or by throwing the Failure of the step that failed. The
// console's display is of the given kind, opened already. `environment` is
// the process's environment, as `environ`; `operands` are the program's
// arguments after its options. They carry the switches when CMDLINE is not
// set.
void run(TextConsole& console, const DisplayKind& kind, const char* const* environment,
         std::span<const char* const> operands);

}  // namespace talwnd
