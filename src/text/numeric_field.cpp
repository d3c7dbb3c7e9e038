#include "text/numeric_field.h"

#include <algorithm>
#include <cstddef>

#include "text/decimal_digits.h"
#include "text/number_to_text.h"

namespace talwnd {
namespace {

// An exponent form is taken only when the figure is at least five positions
// too wide; up to four more are written in full.
constexpr int widestFullExcess = 4;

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

}  // namespace

ShortText formatNumericField(NumericFieldFormat format, std::int32_t value) {
    return fieldText(format, integerDigits(value), 'E');
}

ShortText formatNumericField(NumericFieldFormat format, float value) {
    return fieldText(format, decimalDigits(static_cast<double>(value)), 'E');  // widening is exact
}

ShortText formatNumericField(NumericFieldFormat format, double value) {
    return fieldText(format, decimalDigits(value), 'D');
}

}  // namespace talwnd
