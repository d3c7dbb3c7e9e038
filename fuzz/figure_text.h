#pragma once
// Reading figure texts back into their exact values, accepting only the
// layouts that the program writes: anything else reads as nothing.

#include <optional>
#include <string_view>

#include "decimal.h"
#include "text/numeric_field.h"

namespace talwnd::fuzz {

// A numberToText text: the sign position (a space, or "-" for a negative
// value), then either the plain form — no zero in front of the point, none at
// the end after it, at most `precision` significant digits, places and
// digits before the point — or, exactly when the plain form would break those
// limits, the exponent form d.ddd, letter, sign, two digits or three from 100
// on. Letter '\0' stands for an integer text: plain digits only.
std::optional<Decimal> readNumberText(std::string_view text, int precision, char letter);

// A numberToText text with spaces put in front up to `width`.
std::optional<Decimal> readPaddedNumberText(std::string_view text, std::size_t width, int precision,
                                            char letter);

enum class FieldForm { fitting, full, exponent };

struct FieldReading {
    FieldForm form;
    Decimal value;
};

// A formatNumericField text: the number right-aligned in the field's normal
// width; or "%" and the number in full; or "%", the sign position, P − 1
// mantissa digits (the first not 0) with the field's decimals, the letter,
// "+" and the exponent. The exponent form's value is the mantissa read with
// its P − 1 digits in front of the point, times ten to the exponent.
std::optional<FieldReading> readFieldText(std::string_view text, NumericFieldFormat format, char letter);

}  // namespace talwnd::fuzz
