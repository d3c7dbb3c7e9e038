#pragma once
// Numeric fields of the screen summary: a figure rounded to the field's last
// place and right-aligned in it, or, when too wide, written in full or in an
// exponent form behind a "%" mark. Never cut.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text/decimal_digits.h"
#include "text/short_text.h"

namespace talwnd {

struct NumericFieldFormat {
    int integerPositions;  // "#" and "," in front of the point
    bool grouping;         // thousands marks between groups of integer digits
    int decimals;          // "#" after the point; 0 means no point is written
};

// What a pattern of "#" with at most one "," and at most one "." means. The
// "," counts as a position wherever it stands. Precondition: a "." is
// followed by at least one "#".
constexpr NumericFieldFormat numericFieldFormat(std::string_view pattern) {
    NumericFieldFormat format{0, false, 0};
    bool afterPoint = false;
    for (const char c : pattern) {
        if (c == '.') {
            afterPoint = true;
        } else if (afterPoint) {
            ++format.decimals;
        } else {
            ++format.integerPositions;
            if (c == ',') format.grouping = true;
        }
    }
    return format;
}

// An exponent form is taken only when the figure is at least five positions
// too wide; up to four more are written in full.
inline constexpr int widestFullExcess = 4;

inline constexpr NumericFieldFormat countFormat = numericFieldFormat("#####,");
inline constexpr NumericFieldFormat byteFormat = numericFieldFormat("#########,");
inline constexpr NumericFieldFormat abortFormat = numericFieldFormat("###");
inline constexpr NumericFieldFormat rateFormat = numericFieldFormat("#####.#");
inline constexpr NumericFieldFormat minutesFormat = numericFieldFormat("######");
inline constexpr NumericFieldFormat secondsFormat = numericFieldFormat("##");

// The field text: the normal width when the figure fits, longer when not.
// The exponent letter is "E" for an integer or a single, "D" for a double;
// exponents from 100 on are written with all three digits. A single is
// widened to double and rounded from its 16-digit form, not from 7 digits.
// Precondition: the value is finite.
ShortText formatNumericField(NumericFieldFormat format, std::int32_t value);
ShortText formatNumericField(NumericFieldFormat format, float value);
ShortText formatNumericField(NumericFieldFormat format, double value);
// Any other type would be converted silently and lose its kind.
template <typename T>
ShortText formatNumericField(NumericFieldFormat format, T value) = delete;

// The length of formatNumericField's text, mostly without making it.
std::size_t numericFieldLength(NumericFieldFormat format, std::int32_t value);
std::size_t numericFieldLength(NumericFieldFormat format, float value);
std::size_t numericFieldLength(NumericFieldFormat format, double value);
template <typename T>
std::size_t numericFieldLength(NumericFieldFormat format, T value) = delete;

// The two steps formatNumericField takes for most values, for a caller that
// keeps the units between them:
// - the whole units of the field's last place in |value| rounded half up,
//   false where they are not sure to be those of the text (a value of an
//   integer or a single widens exactly);
// - the normal or "%" form of a magnitude of that many units with the sign
//   (value < 0), which is then formatNumericField's text of the value; false
//   where the exponent form is due.
// So two values of one sign with the same units have one text.
bool fieldUnitsOf(NumericFieldFormat format, double value, std::uint64_t& units);
bool fieldTextOfUnits(NumericFieldFormat format, bool negative, std::uint64_t units, ShortText& text);

// The field text of a decimal form, with the given exponent letter: the way
// every figure's text is defined, which formatNumericField takes shorter
// ways to wherever they give the same text.
ShortText fieldTextOf(NumericFieldFormat format, const DecimalForm& form, char letter);

}  // namespace talwnd
