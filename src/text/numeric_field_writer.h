#pragma once
// A figure written in its numeric field at the cursor, ending the line.

#include <cstdint>

#include "text/numeric_field.h"
#include "text/text_console.h"

namespace talwnd {

// Write text of the field's text in the colours in force, then a Line end:
// the cursor ends in column 1 of the row after the one the text ends on.
void writeNumericField(TextConsole& console, NumericFieldFormat format, std::int32_t value);
// The same with a text that formatNumericField made before.
void writeNumericField(TextConsole& console, const ShortText& fieldText);
void writeNumericField(TextConsole& console, NumericFieldFormat format, float value);
void writeNumericField(TextConsole& console, NumericFieldFormat format, double value);
// Any other type would be converted silently and lose its kind.
template <typename T>
void writeNumericField(TextConsole& console, NumericFieldFormat format, T value) = delete;

}  // namespace talwnd
