#pragma once
// A figure written in its numeric field at the cursor, ending the line.

#include "text/short_text.h"
#include "text/text_console.h"

namespace talwnd {

// Write text of a field text that formatNumericField made, in the colours in
// force, then a Line end: the cursor ends in column 1 of the row after the
// one the text ends on.
void writeNumericField(TextConsole& console, const ShortText& fieldText);

}  // namespace talwnd
