/*
 * Checks the text of 32-bit integers, singles and doubles in three ways: against a fixed table,
 * against bit patterns for the infinities and NaNs, and against the decimal form of random
 * figures. The random check rebuilds the value from the digits and exponent and reads it with
 * strtod, so it does not depend on how the text was laid out. Singles are held to 7 digits and the
 * letter E, doubles to 16 digits and D.
 */
#include "text/number_to_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <variant>

#include "text/decimal_digits.h"

namespace talwnd {
namespace {

using Figure = std::variant<std::int32_t, float, double>;

std::string textOf(Figure figure) {
    // The visit calls the overload for the kind held, so 0.5f and 0.5 are converted as a single
    // and a double. The view is copied into a string because the converted result is a temporary.
    return std::string(std::visit([](auto value) { return numberToText(value); }, figure).view());
}

struct TextCase {
    Figure figure;
    const char* text;
};

TEST(NumberToText, GivesTheTextsOfTheConversionTable) {
    // Added in binary, so the sum carries its rounding error into the sixteenth digit and prints
    // 4691.299999999999, while its half prints 2345.65.
    const double sumOfRates = 2345.6 + 2345.7;
    const TextCase cases[] = {
        {0, " 0"},
        {5, " 5"},
        {-3, "-3"},
        {1234567, " 1234567"},
        {2147483647, " 2147483647"},
        {std::numeric_limits<std::int32_t>::min(), "-2147483648"},
        {0.0f, " 0"},
        {-0.0f, " 0"},
        {0.0, " 0"},
        {-0.0, " 0"},
        {5.0f, " 5"},
        {-3.0, "-3"},
        {0.5f, " .5"},
        {0.5, " .5"},
        {1.0f / 3.0f, " .3333333"},
        {1.0 / 3.0, " .3333333333333333"},
        {2.0f / 3.0f, " .6666667"},
        {2.0 / 3.0, " .6666666666666666"},
        {100.0 / 3.0, " 33.33333333333334"},
        {0.7f, " .7"},
        {2345.678f, " 2345.678"},
        {2345.678, " 2345.678"},
        {1234.5678f, " 1234.568"},
        {0x1.fffffep0f, " 2"},
        {9999999.0f, " 9999999"},
        {1234567.5f, " 1234568"},
        {1234567.5, " 1234567.5"},
        {10000000.0f, " 1E+07"},
        {12345678.0f, " 1.234568E+07"},
        {12345678.0, " 12345678"},
        {16777216.0f, " 1.677722E+07"},
        {1e15, " 1000000000000000"},
        {1e16, " 1D+16"},
        {1e20f, " 1E+20"},
        {1e20, " 1D+20"},
        {1e23, " 9.999999999999999D+22"},
        {1e100, " 1D+100"},
        {0.0001f, " .0001"},
        {0.00012345f, " 1.2345E-04"},
        {0.09999999f, " 9.999999E-02"},
        {0.0000001f, " .0000001"},
        {0.00000001f, " 1E-08"},
        {0.00000015f, " 1.5E-07"},
        {0.00000015, " .00000015"},
        {1e-16, " .0000000000000001"},
        {1e-17, " 1D-17"},
        {0.1 + 0.2, " .3"},
        {sumOfRates, " 4691.299999999999"},
        {sumOfRates / 2, " 2345.65"},
        {3202512744802573.5, " 3202512744802573"},
        // Beyond the table: the widest texts of each kind, and the smallest
        // double, a subnormal one.
        {-1.2345678e-38f, "-1.234568E-38"},
        {-0x1.fffffffffffffp1023, "-1.797693134862316D+308"},
        {5e-324, " 4.940656458412465D-324"},
        {1e-310, " 9.999999999999969D-311"},
    };
    for (const TextCase& row : cases) {
        EXPECT_EQ(textOf(row.figure), row.text) << "figure of kind " << row.figure.index();
    }
}

TEST(NumberToText, WritesInfinitiesAndNotANumbersAsTheirMarks) {
    // Built from bits because an arithmetic expression does not fix the sign and fraction of a
    // NaN, and these decide between the marks.
    const auto single = [](std::uint32_t bits) { return Figure{std::bit_cast<float>(bits)}; };
    const auto wide = [](std::uint64_t bits) { return Figure{std::bit_cast<double>(bits)}; };
    // A zero fraction is an infinity. Of the NaNs, only the negative one with just the top
    // fraction bit set is "#IND": 0xFFC00000 is, while 0xFFC00001 and the positive 0x7FC00000 are
    // "#NAN".
    const TextCase cases[] = {
        {single(0x7F800000), " 1.#INF"},
        {single(0xFF800000), "-1.#INF"},
        {single(0xFFC00000), "-1.#IND"},
        {single(0x7FC00000), " 1.#NAN"},
        {single(0xFFC00001), "-1.#NAN"},
        {single(0xFF800001), "-1.#NAN"},
        {wide(0x7FF0000000000000), " 1.#INF"},
        {wide(0xFFF0000000000000), "-1.#INF"},
        {wide(0xFFF8000000000000), "-1.#IND"},
        {wide(0x7FF8000000000000), " 1.#NAN"},
        {wide(0xFFF8000000000001), "-1.#NAN"},
        {wide(0x7FF0000000000001), " 1.#NAN"},
    };
    for (const TextCase& row : cases) {
        EXPECT_EQ(textOf(row.figure), row.text) << "figure of kind " << row.figure.index();
    }
}

// Turns "does this call compile" into a constant, so a rejected type can be asserted instead of
// breaking the build.
template <typename T>
concept Convertible = requires(T value) { numberToText(value); };

TEST(NumberToText, TakesOnlyTheThreeFigureKinds) {
    static_assert(Convertible<std::int32_t> && Convertible<float> && Convertible<double>);
    static_assert(!Convertible<std::int64_t> && !Convertible<std::uint32_t> && !Convertible<std::int16_t>);
    static_assert(!Convertible<bool> && !Convertible<char> && !Convertible<long double>);
}

// The text's value written from its decimal form as "digits e exponent",
// which strtod reads independently of the layout.
std::string formValue(const DecimalForm& form) {
    std::string text = form.negative ? "-" : "";
    // The digits are numbers from 0 to 9, not characters, and are turned into characters here.
    for (int i = 0; i < form.digitCount; ++i) text += static_cast<char>('0' + form.digits[static_cast<std::size_t>(i)]);
    return text + "e" + std::to_string(form.exponent);
}

// strtod does not know D as an exponent letter, so both letters become "e". It skips the blank
// that stands in the sign column.
double valueOf(std::string text) {
    for (char& c : text) {
        if (c == 'D' || c == 'E') c = 'e';
    }
    return std::strtod(text.c_str(), nullptr);
}

// Over random values of every magnitude the text stands for its decimal form
// exactly, stays within its length, and is in the exponent form exactly when
// the digits reach more than P places from the point.
template <typename Value>
void checkLayout(Value value, int precision, std::size_t longest, char letter) {
    // Widening a single to double is exact, so its digits are those of the single itself, then
    // rounded to its own precision.
    const DecimalForm form = roundDigits(decimalDigits(static_cast<double>(value)), precision);
    const std::string text = textOf(Figure{value});
    ASSERT_LE(text.size(), longest) << text;
    ASSERT_EQ(valueOf(text), std::strtod(formValue(form).c_str(), nullptr)) << text;
    // The exponent belongs to the last digit. 10000000.0f is digit 1 with exponent 7, and 1 + 7 is
    // over 7, so it prints as 1E+07. 0.00000015f is digits 15 with exponent -8, over 7 places, and
    // becomes 1.5E-07, while 0.0000001f with exponent -7 stays plain.
    const bool exponentForm = std::abs(form.exponent) > precision || form.digitCount + form.exponent > precision;
    // Searching for the letter works only on finite figures, since the mark "#IND" holds a D as
    // well.
    ASSERT_EQ(text.find(letter) != std::string::npos, exponentForm) << text;
    // Zero is left out because its one digit would fail the check for a leading zero.
    if (!exponentForm && text != " 0") {
        ASSERT_NE(text[1], '0') << text;  // no leading zero, none before the point either
        if (text.find('.') != std::string::npos) {
            ASSERT_NE(text.back(), '0') << text;
        }
    }
}

// A random sign and fraction with an exponent field drawn from [low, high].
template <typename Bits>
Bits randomBits(std::mt19937_64& random, int fractionBits, std::uint64_t low, std::uint64_t high) {
    // Both ends can be drawn. Field 0 gives zero and the subnormals; the callers stop at 2046 and
    // 254, one below the field that marks infinities and NaNs.
    const std::uint64_t field = low + random() % (high - low + 1);
    const std::uint64_t fraction = random() & ((std::uint64_t{1} << fractionBits) - 1);
    const std::uint64_t sign = random() & 1;
    // The sign goes to the top bit: 52 + 11 = 63 for a double, 23 + 8 = 31 for a single.
    return static_cast<Bits>((sign << (fractionBits + (sizeof(Bits) == 8 ? 11 : 8))) | (field << fractionBits) | fraction);
}

TEST(NumberToText, LaysOutTheDecimalFormOfRandomFigures) {
    // The fixed seed draws the same figures on every run, so a failure can be repeated.
    std::mt19937_64 random(20240611);
    for (int i = 0; i < 100000; ++i) {
        // Every exponent on even turns, exponents near the plain forms' range on odd ones.
        const bool near = i % 2 == 1;
        // On odd turns the double lies between 2^-64 and 2^65, around the change of form at 16
        // digits. A draw over all exponents would seldom land there.
        const auto wide = std::bit_cast<double>(randomBits<std::uint64_t>(random, 52, near ? 1023 - 64 : 0, near ? 1023 + 64 : 2046));
        const auto single = std::bit_cast<float>(randomBits<std::uint32_t>(random, 23, near ? 127 - 32 : 0, near ? 127 + 32 : 254));
        // The longest texts are a sign, the digits with a point, and the exponent:
        // "-1.797693134862316D+308" has 23 characters and "-1.234568E-38" has 13.
        checkLayout(wide, 16, 23, 'D');
        checkLayout(single, 7, 13, 'E');
        const auto integer = static_cast<std::int32_t>(random());
        // to_string writes the minus itself but nothing for other values, so the blank of the sign
        // column is added here.
        ASSERT_EQ(textOf(integer), (integer < 0 ? "" : " ") + std::to_string(integer));
    }
}

}  // namespace
}  // namespace talwnd
