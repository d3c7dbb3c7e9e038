#pragma once
// Exact decimal numbers, to check figure texts against: the significant
// digits and a power of ten, rounded digit by digit.

#include <cstdint>
#include <string>

#include "text/decimal_digits.h"

namespace talwnd::fuzz {

// (negative ? −1 : 1) · digits · 10^exponent. The digits have no leading and
// no trailing zero; zero is the empty digit string with exponent 0, and may
// be negative: a field keeps the sign of a figure that it rounds to zero.
struct Decimal {
    bool negative = false;
    std::string digits;
    int exponent = 0;

    friend bool operator==(const Decimal&, const Decimal&) = default;
};

// Drops leading and trailing zeros; `digits` holds only "0" to "9".
Decimal normalized(bool negative, std::string digits, int exponent);
Decimal decimalOf(const DecimalForm& form);
Decimal decimalOf(std::int64_t value);

// The digits worth less than 10^place dropped, a unit added at that place
// when the first of them is 5 or more: halves away from zero.
Decimal roundedAt(const Decimal& value, int place);
// At most m significant digits, rounded in the same way. Precondition: m ≥ 1.
Decimal roundedTo(const Decimal& value, int m);
// Digits in front of the point; 0 below 1.
int integerDigitCount(const Decimal& value);

}  // namespace talwnd::fuzz
