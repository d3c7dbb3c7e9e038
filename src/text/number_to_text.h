#pragma once
// The plain decimal text of a figure as the report files show it: a sign
// position, the digits, a point only where there is a fractional part, and
// an exponent form only where the figure's precision cannot be written
// plainly.

#include <cstdint>

#include "text/short_text.h"

namespace talwnd {

// The sign position (space or "-") and the magnitude's digits; at most 11
// characters.
ShortText numberToText(std::int32_t value);
// Rounded to 7 significant digits, exponent letter "E"; at most 13 characters.
ShortText numberToText(float value);
// Rounded to 16 significant digits, exponent letter "D"; at most 23 characters.
ShortText numberToText(double value);
// Any other type would be converted silently and lose its kind.
template <typename T>
ShortText numberToText(T value) = delete;

// Appends the letter, the exponent's sign and at least two of its digits
// (three from 100 on). Precondition: |exponent| < 1000.
void appendExponentPart(ShortText& text, char letter, int exponent);

}  // namespace talwnd
