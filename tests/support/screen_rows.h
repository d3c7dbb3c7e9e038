#pragma once
// The text of the screen model's rows, for tests that read what a console
// holds.

#include <string>

#include "text/text_console.h"

namespace talwnd::testing {

// The characters of `row` (from 1), without the blanks at its end.
std::string rowText(const TextConsole& console, int row);

}  // namespace talwnd::testing
