#pragma once
// The one report of a failed step, through the console: the failure line,
// then, at an interactive terminal, the wait for a key.

#include "base/failure.h"
#include "text/short_text.h"
#include "text/text_console.h"

namespace talwnd {

// "0003:0010": the step's value as two groups of four upper-case hex digits.
ShortText locationText(Step step);

// At the cursor, in the colours in force: a line end, then "<failure text>
// in module TALWND10 at address <location>" and a line end. When standard
// input and output are terminals, then a line end, "Hit any key to return to
// system", the key wait and a line end. The display is up to date before and
// after. On a terminal too small for the summary, the report goes on a fresh
// row below what the terminal shows of it.
void reportFailure(TextConsole& console, const Failure& failure);

}  // namespace talwnd
