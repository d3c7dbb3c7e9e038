#pragma once
// The decimal form of a figure: at most 16 significant digits and a power of
// ten. Every number text, on the screen and in the report files, is laid out
// from it, so its digits are those of the program's own scaling, not of a
// correctly rounded conversion.

#include <array>
#include <cstdint>

namespace talwnd {

// magnitude = the digits read as a whole number · 10^exponent. The first
// digit is not 0 and the last is not 0; zero is the one digit 0 with
// exponent 0. The sign is held apart so that a negative value keeps it when
// a field rounds it to zero.
struct DecimalForm {
    bool negative = false;
    std::uint8_t digitCount = 0;
    std::array<std::uint8_t, 16> digits{};  // values 0–9; only the first digitCount count
    int exponent = 0;
};

// |v| to 16 significant digits by decimal scaling in extended precision:
// the nearest, except within a few thousandths of a unit of the 16th digit
// from a half, where the scaling's rounding decides (most exact halves go
// down). Precondition: v finite.
DecimalForm decimalDigits(double v);

// The exact digits of an integer, with no floating point involved.
DecimalForm integerDigits(std::int32_t value);

// form cut to at most m significant digits, adding 1 when the first dropped
// digit is 5 or more (the sign held apart, so halves go away from zero).
// Precondition: m ≥ 1.
DecimalForm roundDigits(DecimalForm form, int m);

}  // namespace talwnd
