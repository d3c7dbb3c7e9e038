#pragma once
// The screen's frame of the summary: drawn once, on a freshly cleared
// screen, before any figure.

#include <string_view>

#include "text/text_console.h"

namespace talwnd {

// Rows 1 to 19 from row 1, column 1: the frame in red, the date in yellow,
// the title in cyan and the labels in brown. `date` is today's date text
// (ten characters). The cursor ends in column 1 of row 20.
void drawFrame(TextConsole& console, std::string_view date);

}  // namespace talwnd
