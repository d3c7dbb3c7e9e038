#include "text/numeric_field.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <cstddef>
#include <cstdint>

#include "text/decimal_digits.h"
#include "text/number_to_text.h"

namespace talwnd {
namespace {

// The character of a digit 0–9.
char digitCharacter(int digit) { return static_cast<char>('0' + digit); }

// form rounded half up to `decimals` places after the point. A magnitude
// below half a unit of that place becomes zero and keeps its sign.
DecimalForm roundToPlaces(DecimalForm form, int decimals) {
    const int kept = form.digitCount + form.exponent + decimals;  // digits down to that place
    if (kept >= 1) return roundDigits(form, kept);
    const bool reachesHalf = kept == 0 && form.digits[0] >= 5;
    form.digitCount = 1;
    form.digits[0] = reachesHalf ? 1 : 0;
    form.exponent = reachesHalf ? -decimals : 0;
    return form;
}

// The digit of the form at the place worth 10^place; 0 outside its digits.
int digitAt(const DecimalForm& form, int place) {
    const int index = form.digitCount - 1 - (place - form.exponent);
    return (index >= 0 && index < form.digitCount) ? form.digits[static_cast<std::size_t>(index)] : 0;
}

// "%", the sign position, a mantissa of P − 1 digits and the field's
// decimals, rounded once more, and the power of ten that the mantissa, read
// with its P − 1 digits before the point, is to be multiplied by.
ShortText exponentFormText(NumericFieldFormat format, const DecimalForm& rounded, char letter) {
    const int mantissaDigits = format.integerPositions - 1;
    const int significant = mantissaDigits + format.decimals;
    const DecimalForm mantissa = roundDigits(rounded, significant);
    ShortText text;
    text.append('%');
    text.append(rounded.negative ? '-' : ' ');
    for (int i = 0; i < significant; ++i) {
        if (i == mantissaDigits) text.append('.');
        text.append(digitCharacter(i < mantissa.digitCount ? mantissa.digits[static_cast<std::size_t>(i)] : 0));
    }
    appendExponentPart(text, letter, mantissa.digitCount + mantissa.exponent - mantissaDigits);
    return text;
}

// The form rounded to the field's last place, measured, then right-aligned,
// written in full behind "%" when up to four positions too wide, or in the
// exponent form beyond that.
ShortText fieldText(NumericFieldFormat format, const DecimalForm& form, char letter) {
    const DecimalForm rounded = roundToPlaces(form, format.decimals);
    const int k = rounded.digits[0] == 0 ? 0 : std::max(0, rounded.digitCount + rounded.exponent);
    const int marks = format.grouping && k > 0 ? (k - 1) / 3 : 0;
    const int needed = k + marks + (rounded.negative ? 1 : 0);
    const int excess = needed - format.integerPositions;
    if (excess > widestFullExcess) return exponentFormText(format, rounded, letter);

    ShortText text;
    if (excess > 0) {
        text.append('%');
    } else {
        // Below 1 the "0" in front of the point takes one of the free positions.
        const int spaces = -excess - (k == 0 ? 1 : 0);
        for (int i = 0; i < spaces; ++i) text.append(' ');
    }
    if (rounded.negative) text.append('-');
    if (k == 0) text.append('0');
    for (int place = k - 1; place >= 0; --place) {
        text.append(digitCharacter(digitAt(rounded, place)));
        if (format.grouping && place > 0 && place % 3 == 0) text.append(',');
    }
    if (format.decimals > 0) {
        text.append('.');
        for (int place = -1; place >= -format.decimals; --place) {
            text.append(digitCharacter(digitAt(rounded, place)));
        }
    }
    return text;
}

// "000" to "999": the digits of every group of three, written at once.
constexpr std::array<char, 3000> digitTriples = [] {
    std::array<char, 3000> triples{};
    for (std::size_t i = 0; i < 1000; ++i) {
        triples[3 * i] = static_cast<char>('0' + i / 100);
        triples[3 * i + 1] = static_cast<char>('0' + i / 10 % 10);
        triples[3 * i + 2] = static_cast<char>('0' + i % 10);
    }
    return triples;
}();

constexpr std::uint64_t powersOfTen[20] = {1,
                                           10,
                                           100,
                                           1000,
                                           10000,
                                           100000,
                                           1000000,
                                           10000000,
                                           100000000,
                                           1000000000,
                                           10000000000,
                                           100000000000,
                                           1000000000000,
                                           10000000000000,
                                           100000000000000,
                                           1000000000000000,
                                           10000000000000000,
                                           100000000000000000,
                                           1000000000000000000,
                                           10000000000000000000u};

// How the normal or "%" form of a magnitude in units of the field's last
// place is laid out.
struct UnitsShape {
    std::uint64_t integer;   // the integer part
    std::uint64_t fraction;  // the decimals, as a whole number
    int k;                   // integer digits, 0 below 1
    int marks;               // thousands marks
    int excess;              // positions beyond the field
    int length;              // of the whole text
};

UnitsShape unitsShape(NumericFieldFormat format, bool negative, std::uint64_t units) {
    UnitsShape shape{};
    // Constant divisors, which compile to multiplications. Precondition:
    // decimals 0 to 3.
    switch (format.decimals) {
        case 0: shape.integer = units; break;
        case 1: shape.integer = units / 10; break;
        case 2: shape.integer = units / 100; break;
        default: shape.integer = units / 1000; break;
    }
    shape.fraction = units - shape.integer * powersOfTen[format.decimals];
    // log10 from the bit width (1233 / 4096 ≈ log10 2), corrected by one
    // comparison.
    int k = static_cast<int>((static_cast<unsigned>(std::bit_width(shape.integer)) * 1233) >> 12);
    if (k < 20 && shape.integer >= powersOfTen[k]) ++k;
    shape.k = k;
    shape.marks = format.grouping && k > 0 ? (k - 1) / 3 : 0;
    shape.excess = k + shape.marks + (negative ? 1 : 0) - format.integerPositions;
    // Below 1 the "0" in front of the point takes one of the free positions.
    const int lead = shape.excess > 0 ? 1 : -shape.excess - (k == 0 ? 1 : 0);
    shape.length = lead + (negative ? 1 : 0) + (k == 0 ? 1 : k + shape.marks) +
                   (format.decimals > 0 ? 1 + format.decimals : 0);
    return shape;
}

// The normal and "%" forms of a magnitude already rounded to the field, given
// as a whole number of units of the field's last place; false where the
// exponent form is due. Built from the right, with no decimal form at all.
bool unitsText(NumericFieldFormat format, bool negative, std::uint64_t units, ShortText& text) {
    const UnitsShape shape = unitsShape(format, negative, units);
    if (shape.excess > widestFullExcess) return false;
    std::uint64_t integer = shape.integer;
    std::uint64_t fraction = shape.fraction;
    const int k = shape.k;
    const int excess = shape.excess;
    const int length = shape.length;
    char* const chars = text.chars.data();
    // The padding in front, some positions at most, is filled beforehand
    // with one fixed-size store rather than a call.
    const char pad = excess > 0 ? '%' : ' ';
    static_assert(sizeof text.chars >= 16);
    std::memset(chars, pad, 16);
    int at = length;
    for (int place = 0; place < format.decimals; ++place, fraction /= 10)
        chars[--at] = digitCharacter(static_cast<int>(fraction % 10));
    if (format.decimals > 0) chars[--at] = '.';
    if (k == 0) chars[--at] = '0';
    for (int left = k; left > 0; left -= 3) {
        const std::uint64_t rest = integer / 1000;
        const char* const triple = &digitTriples[3 * (integer - rest * 1000)];
        if (left >= 3) {
            at -= 3;
            std::memcpy(chars + at, triple, 3);
        } else if (left == 2) {
            at -= 2;
            std::memcpy(chars + at, triple + 1, 2);
        } else {
            chars[--at] = triple[2];
        }
        integer = rest;
        if (format.grouping && left > 3) chars[--at] = ',';
    }
    if (negative) chars[--at] = '-';
    for (int i = 16; i < at; ++i) chars[static_cast<std::size_t>(i)] = pad;
    text.length = static_cast<std::uint8_t>(length);
    return true;
}

// The units of the field's last place in |value| rounded half up, where that
// is sure to agree with rounding its 16-digit form: a whole number of units
// below 2^53 (whose 16-digit form is itself), or a magnitude below 2^23 units
// not within a millionth of a unit of a half (the 16-digit form and the two
// roundings here each move it by far less than that).
bool roundedUnits(NumericFieldFormat format, double value, std::uint64_t& units) {
    static constexpr double scales[] = {1, 10, 100, 1000};
    if (format.decimals > 3) return false;
    const double scaled = std::fabs(value) * scales[format.decimals];
    if (!(scaled < 9007199254740992.0)) return false;
    const auto truncated = static_cast<std::uint64_t>(scaled);
    if (static_cast<double>(truncated) == scaled && std::fabs(value) < 1e15) {
        units = truncated;  // a whole number below 2^53: its own digits
        return true;
    }
    if (!(scaled < 8388608.0)) return false;
    const double shifted = scaled + 0.5;
    const auto whole = static_cast<std::uint64_t>(shifted);  // the floor, for a positive value
    const double fraction = shifted - static_cast<double>(whole);
    if (!(fraction > 1e-6 && fraction < 1 - 1e-6)) return false;
    units = whole;
    return true;
}

ShortText floatingFieldText(NumericFieldFormat format, double value, char letter) {
    ShortText text;
    if (std::uint64_t units; roundedUnits(format, value, units) && unitsText(format, value < 0, units, text))
        return text;
    return fieldTextOf(format, decimalDigits(value), letter);
}

}  // namespace

ShortText fieldTextOf(NumericFieldFormat format, const DecimalForm& form, char letter) {
    return fieldText(format, form, letter);
}

bool fieldUnitsOf(NumericFieldFormat format, double value, std::uint64_t& units) {
    return roundedUnits(format, value, units);
}

bool fieldTextOfUnits(NumericFieldFormat format, bool negative, std::uint64_t units, ShortText& text) {
    return unitsText(format, negative, units, text);
}

std::size_t numericFieldLength(NumericFieldFormat format, std::int32_t value) {
    const std::uint64_t magnitude = value < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(value)
                                              : static_cast<std::uint64_t>(value);
    std::uint64_t units = magnitude;
    for (int place = 0; place < format.decimals; ++place) units *= 10;
    if (format.decimals <= 3) {
        const UnitsShape shape = unitsShape(format, value < 0, units);
        if (shape.excess <= widestFullExcess) return static_cast<std::size_t>(shape.length);
    }
    return formatNumericField(format, value).length;
}

std::size_t numericFieldLength(NumericFieldFormat format, double value) {
    if (std::uint64_t units; roundedUnits(format, value, units)) {
        const UnitsShape shape = unitsShape(format, value < 0, units);
        if (shape.excess <= widestFullExcess) return static_cast<std::size_t>(shape.length);
    }
    return formatNumericField(format, value).length;
}

std::size_t numericFieldLength(NumericFieldFormat format, float value) {
    const double widened = static_cast<double>(value);  // exact
    if (std::uint64_t units; roundedUnits(format, widened, units)) {
        const UnitsShape shape = unitsShape(format, widened < 0, units);
        if (shape.excess <= widestFullExcess) return static_cast<std::size_t>(shape.length);
    }
    return formatNumericField(format, value).length;
}

ShortText formatNumericField(NumericFieldFormat format, std::int32_t value) {
    ShortText text;
    const std::uint64_t magnitude = value < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(value)
                                              : static_cast<std::uint64_t>(value);
    std::uint64_t units = magnitude;
    for (int place = 0; place < format.decimals; ++place) units *= 10;
    if (format.decimals <= 3 && unitsText(format, value < 0, units, text)) return text;
    return fieldText(format, integerDigits(value), 'E');
}

ShortText formatNumericField(NumericFieldFormat format, float value) {
    return floatingFieldText(format, static_cast<double>(value), 'E');  // widening is exact
}

ShortText formatNumericField(NumericFieldFormat format, double value) {
    return floatingFieldText(format, value, 'D');
}

}  // namespace talwnd
