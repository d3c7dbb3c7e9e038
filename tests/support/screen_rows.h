#pragma once
// The text and colours of the screen model's rows, for tests that read what
// a console holds.

#include <string>

#include "text/text_console.h"

namespace talwnd::testing {

// The characters of `row` (from 1), without the blanks at its end.
std::string rowText(const TextConsole& console, int row);
// The same as the user reads them, in UTF-8.
std::string rowGlyphs(const TextConsole& console, int row);
// The row's colours, one letter a cell: R red, Y yellow, C cyan, B brown,
// "." for the light grey of a cleared screen, "?" for any other; the dots
// at its end left out. Every background is expected black.
std::string rowColours(const TextConsole& console, int row);

}  // namespace talwnd::testing
