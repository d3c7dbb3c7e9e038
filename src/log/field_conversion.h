#pragma once
// The number in a log field's text.

#include <cstdint>
#include <string_view>

namespace talwnd {

enum class FieldError : std::uint8_t { none, overflow, typeMismatch };

struct FieldNumber {
    double value = 0;
    FieldError error = FieldError::none;
};

// The double that a field's text stands for: blanks ignored, "&H"/"&O"/"&"
// whole numbers, at most 18 significant digits scaled by the power-of-ten
// table, nearest double, no minus sign on zero. A magnitude beyond the double
// range is an overflow; a "%" or "&" after a number that is no whole number
// of that type's range is a type mismatch.
FieldNumber convertField(std::string_view text);

// The same conversion without the shortcut for plain short texts.
FieldNumber convertFieldInFull(std::string_view text);

// A plain field text, nearly every field of a log: spaces, then digits with
// at most one point and at most four decimals. Its number is
// digits / 10^decimals, the value convertField gives.
struct PlainNumber {
    std::uint32_t digits;
    int decimals;
};

// The seven characters from `text` as a plain text, a word at a time; false
// for any other text.
bool plainSevenCharacters(const char* text, PlainNumber& number);
// The two characters from `text` as a digit behind a digit or a space; false
// for any other text.
bool plainTwoCharacters(const char* text, std::uint32_t& number);
// digits / 10^decimals, correctly rounded.
double plainValue(PlainNumber number);

}  // namespace talwnd
