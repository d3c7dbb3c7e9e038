// The figure texts on arbitrary bit patterns: bytes 0–3 are a 32-bit
// integer, 4–7 a single and 8–15 a double; the integer's hundredths make a
// second double, a figure like the averages whose 16-digit form often ends
// in a 5 right where a field rounds. Each becomes its number text and
// its text in each of the six numeric fields, and every text is read back:
// it must have the layout of its kind and stand for the figure's decimal
// form, rounded as the kind and the field say.

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "check.h"
#include "decimal.h"
#include "figure_text.h"
#include "text/decimal_digits.h"
#include "text/number_to_text.h"
#include "text/numeric_field.h"

namespace talwnd::fuzz {
namespace {

constexpr std::array<NumericFieldFormat, 6> fields = {countFormat, byteFormat,  abortFormat,
                                                       rateFormat,  minutesFormat, secondsFormat};

// A magnitude's first 16 significant digits, cut, and the next ones, from
// the C library's exact decimal expansion.
struct LibraryDigits {
    Decimal truncated;
    Decimal truncatedPlusUnit;
    double remainder;  // what was cut, in units of the 16th digit
};

LibraryDigits libraryDigits(double magnitude) {
    char text[64];
    std::snprintf(text, sizeof text, "%.27e", magnitude);  // d.ddd…e±x, 28 digits
    const std::string all = std::string(1, text[0]) + std::string(text + 2, 27);
    const int unitPlace = std::atoi(std::strchr(text, 'e') + 1) - 15;
    const std::string sixteen = all.substr(0, 16);
    return {normalized(false, sixteen, unitPlace),
            roundedAt(normalized(false, sixteen + "9", unitPlace - 1), unitPlace),
            std::stod("0." + all.substr(16))};
}

// The decimal form has at most 16 digits, no zero at either end, and is
// |v| rounded to 16 significant digits to nearest: a value within a hundredth
// of a unit from half-way may go either way, as the scaling decides.
void checkDecimalDigits(double v) {
    const DecimalForm form = decimalDigits(v);
    require(form.digitCount >= 1 && form.digitCount <= 16, "decimal form: 1 to 16 digits");
    for (std::size_t i = 0; i < form.digitCount; ++i) require(form.digits[i] <= 9, "decimal form: digits");
    require(form.negative == (v < 0), "decimal form: sign");
    if (v == 0) {
        require(form.digitCount == 1 && form.digits[0] == 0 && form.exponent == 0, "decimal form: zero");
        return;
    }
    require(form.digits[0] != 0 && form.digits[form.digitCount - 1U] != 0, "decimal form: no zero at the ends");
    Decimal got = decimalOf(form);
    got.negative = false;
    const LibraryDigits library = libraryDigits(std::fabs(v));
    const bool nearHalf = std::fabs(library.remainder - 0.5) < 0.01;
    const bool down = got == library.truncated && (library.remainder < 0.5 || nearHalf);
    const bool up = got == library.truncatedPlusUnit && (library.remainder > 0.5 || nearHalf);
    require(down || up, "decimal form: |v| rounded to 16 digits");
}

void checkNonFiniteText(std::string_view text, bool negative, bool noFraction, bool indefinite) {
    const char* expected = noFraction ? (negative ? "-1.#INF" : " 1.#INF")
                           : indefinite ? "-1.#IND"
                                        : (negative ? "-1.#NAN" : " 1.#NAN");
    require(text == expected, "number text: infinity or not-a-number");
}

// A field's text for a figure whose exact digits (for a floating figure, its
// 16-digit form) are `digits`.
void checkFieldText(NumericFieldFormat format, std::string_view text, const Decimal& digits, char letter) {
    const std::optional<FieldReading> reading = readFieldText(text, format, letter);
    require(reading.has_value(), "field text: layout");
    const Decimal rounded = roundedAt(digits, -format.decimals);
    const int k = integerDigitCount(rounded);
    const int marks = format.grouping && k > 0 ? (k - 1) / 3 : 0;
    const int excess = k + marks + (rounded.negative ? 1 : 0) - format.integerPositions;
    if (excess <= 0) {
        require(reading->form == FieldForm::fitting, "field text: a number that fits has the normal width");
        require(reading->value == rounded, "field text: the figure rounded to the field");
    } else if (excess <= 4) {
        require(reading->form == FieldForm::full, "field text: slightly too wide is written in full");
        require(reading->value == rounded, "field text: the figure rounded to the field, in full");
    } else {
        require(reading->form == FieldForm::exponent, "field text: far too wide takes the exponent form");
        require(reading->value == roundedTo(rounded, format.integerPositions - 1 + format.decimals),
                "field text: exponent form rounded once more");
    }
}

void checkInteger(std::int32_t value) {
    const Decimal exact = decimalOf(std::int64_t{value});
    const ShortText text = numberToText(value);
    const std::optional<Decimal> read = readNumberText(text.view(), 10, '\0');
    require(read.has_value() && *read == exact, "integer text: sign position and exact digits");
    for (const NumericFieldFormat format : fields)
        checkFieldText(format, formatNumericField(format, value).view(), exact, 'E');
}

void checkSingle(float value) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    if (!std::isfinite(value)) {
        checkNonFiniteText(numberToText(value).view(), (bits >> 31) != 0, (bits & 0x7FFFFF) == 0,
                           bits == 0xFFC00000);
        return;
    }
    const auto widened = static_cast<double>(value);
    checkDecimalDigits(widened);
    const Decimal digits = decimalOf(decimalDigits(widened));
    const std::optional<Decimal> read = readNumberText(numberToText(value).view(), 7, 'E');
    require(read.has_value() && *read == roundedTo(digits, 7), "single text: the 16 digits rounded to 7");
    for (const NumericFieldFormat format : fields)
        checkFieldText(format, formatNumericField(format, value).view(), digits, 'E');
}

void checkDouble(double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    if (!std::isfinite(value)) {
        checkNonFiniteText(numberToText(value).view(), (bits >> 63) != 0, (bits & 0xFFFFFFFFFFFFF) == 0,
                           bits == 0xFFF8000000000000);
        return;
    }
    checkDecimalDigits(value);
    const Decimal digits = decimalOf(decimalDigits(value));
    const std::optional<Decimal> read = readNumberText(numberToText(value).view(), 16, 'D');
    require(read.has_value() && *read == digits, "double text: the 16 digits");
    for (const NumericFieldFormat format : fields)
        checkFieldText(format, formatNumericField(format, value).view(), digits, 'D');
}

}  // namespace
}  // namespace talwnd::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::array<std::uint8_t, 16> bytes{};
    std::memcpy(bytes.data(), data, std::min(size, bytes.size()));
    std::int32_t integer = 0;
    float single = 0;
    double number = 0;
    std::memcpy(&integer, bytes.data(), sizeof integer);
    std::memcpy(&single, bytes.data() + 4, sizeof single);
    std::memcpy(&number, bytes.data() + 8, sizeof number);
    talwnd::fuzz::checkInteger(integer);
    talwnd::fuzz::checkSingle(single);
    talwnd::fuzz::checkDouble(number);
    talwnd::fuzz::checkDouble(static_cast<double>(integer) / 100);
    return 0;
}
