#include "text/number_to_text.h"

#include <bit>
#include <cstddef>
#include <cstdlib>

#include "text/decimal_digits.h"

namespace talwnd {
namespace {

constexpr int singlePrecision = 7;
constexpr int doublePrecision = 16;

// The character of a digit 0–9.
char digitCharacter(int digit) { return static_cast<char>('0' + digit); }

// Digits from … to − 1 of the form.
void appendDigits(ShortText& text, const DecimalForm& form, int from, int to) {
    for (int i = from; i < to; ++i) text.append(digitCharacter(form.digits[static_cast<std::size_t>(i)]));
}

void appendZeros(ShortText& text, int count) {
    for (int i = 0; i < count; ++i) text.append('0');
}

// The sign position and the form written without exponent.
ShortText plainText(const DecimalForm& form) {
    ShortText text;
    text.append(form.negative ? '-' : ' ');
    const int n = form.digitCount;
    const int k = n + form.exponent;  // digits before the point
    if (k >= n) {
        appendDigits(text, form, 0, n);
        appendZeros(text, k - n);
    } else if (k > 0) {
        appendDigits(text, form, 0, k);
        text.append('.');
        appendDigits(text, form, k, n);
    } else {
        text.append('.');  // no zero in front of the point
        appendZeros(text, -k);
        appendDigits(text, form, 0, n);
    }
    return text;
}

// The form plainly when it has at most `precision` digits before the point
// and at most `precision` places after it, else as d.ddd, letter, exponent.
ShortText layOut(const DecimalForm& form, int precision, char letter) {
    const int n = form.digitCount;
    if (std::abs(form.exponent) <= precision && n + form.exponent <= precision) return plainText(form);
    ShortText text;
    text.append(form.negative ? '-' : ' ');
    appendDigits(text, form, 0, 1);
    if (n > 1) {
        text.append('.');
        appendDigits(text, form, 1, n);
    }
    appendExponentPart(text, letter, n + form.exponent - 1);
    return text;
}

// Infinities and not-a-numbers never arise from a log; their texts are fixed
// all the same. The indefinite is the negative quiet not-a-number that an
// invalid operation gives.
ShortText nonFiniteText(bool negative, std::uint64_t fraction, std::uint64_t quietBit) {
    ShortText text;
    text.append(negative ? '-' : ' ');
    if (fraction == 0) {
        text.append("1.#INF");
    } else if (negative && fraction == quietBit) {
        text.append("1.#IND");
    } else {
        text.append("1.#NAN");
    }
    return text;
}

}  // namespace

void appendExponentPart(ShortText& text, char letter, int exponent) {
    text.append(letter);
    text.append(exponent < 0 ? '-' : '+');
    const int magnitude = std::abs(exponent);
    if (magnitude >= 100) text.append(digitCharacter(magnitude / 100));
    text.append(digitCharacter(magnitude / 10 % 10));
    text.append(digitCharacter(magnitude % 10));
}

ShortText numberToText(std::int32_t value) {
    return plainText(integerDigits(value));
}

ShortText numberToText(float value) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    const bool negative = (bits >> 31) != 0;
    if (((bits >> 23) & 0xFF) == 0xFF) return nonFiniteText(negative, bits & 0x7FFFFF, 0x400000);
    // Widening is exact; the digits are then rounded twice, to 16 and to 7.
    const DecimalForm form = decimalDigits(static_cast<double>(value));
    return layOut(roundDigits(form, singlePrecision), singlePrecision, 'E');
}

ShortText numberToText(double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const bool negative = (bits >> 63) != 0;
    if (((bits >> 52) & 0x7FF) == 0x7FF) {
        return nonFiniteText(negative, bits & 0xFFFFFFFFFFFFF, std::uint64_t{1} << 51);
    }
    return layOut(decimalDigits(value), doublePrecision, 'D');
}

}  // namespace talwnd
