#include "text/decimal_digits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <random>
#include <string>

#include "base/extended.h"
#include "base/power_of_ten.h"

namespace talwnd {
namespace {

// "digits e exponent" with the trailing zeros of the digits moved into the
// exponent, so that equal values read equal.
std::string canonical(std::string digits, int exponent) {
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
        ++exponent;
    }
    if (digits == "0") exponent = 0;
    return digits + "e" + std::to_string(exponent);
}

std::string describe(const DecimalForm& form) {
    std::string digits;
    for (int i = 0; i < form.digitCount; ++i) digits += static_cast<char>('0' + form.digits[static_cast<std::size_t>(i)]);
    return (form.negative ? "-" : "") + digits + "e" + std::to_string(form.exponent);
}

struct FormCase {
    double value;
    const char* form;
};

TEST(DecimalDigits, GivesTheSixteenDigitFormsOfKnownValues) {
    const FormCase cases[] = {
        {0.0, "0e0"},
        {-0.0, "0e0"},
        {-3.0, "-3e0"},
        {1650.5, "16505e-1"},
        {8.45, "8449999999999999e-15"},              // 8.4499999999999992894…
        {1.45, "145e-2"},                            // 1.4499999999999999555…
        {0.1 + 0.2, "3e-1"},                         // 0.30000000000000004441…
        {(2345.6 + 2345.7) / 2, "234565e-2"},        // 2345.6499999999996362…
        {3202512744802573.5, "3202512744802573e0"},  // a half goes down
        {1e15, "1e15"},
        {9007199254740992.0, "9007199254740992e0"},    // 2^53, the largest whole number with its own digits
        {18014398509481984.0, "1801439850948198e1"},   // 2^54, above 10^16: scaled
        {1e16, "1e16"},
        {1e23, "9999999999999999e7"},                  // 99999999999999991611392
        {0.01207, "1207e-5"},
        {std::numeric_limits<double>::max(), "1797693134862316e293"},
        {std::numeric_limits<double>::min(), "2225073858507201e-323"},
        {5e-324, "4940656458412465e-339"},             // subnormal, normalised in extended
        {1e-310, "9999999999999969e-326"},
    };
    for (const FormCase& row : cases) EXPECT_EQ(describe(decimalDigits(row.value)), row.form) << row.value;
}

DecimalForm formOf(const char* digits, int exponent, bool negative) {
    DecimalForm form;
    form.negative = negative;
    for (const char* c = digits; *c != '\0'; ++c) form.digits[form.digitCount++] = static_cast<std::uint8_t>(*c - '0');
    form.exponent = exponent;
    return form;
}

TEST(RoundDigits, CutsHalfUpOnTheFirstDroppedDigitAndCarries) {
    struct Case {
        const char* digits;
        int exponent;
        bool negative;
        int m;
        const char* rounded;
    } const cases[] = {
        {"1234567", -3, false, 7, "1234567e-3"},        // short enough already
        {"1234567", -3, false, 16, "1234567e-3"},
        {"12345678", 0, false, 7, "1234568e1"},
        {"12345674", 0, false, 7, "1234567e1"},
        {"12345649", 0, false, 6, "123456e2"},          // only the first dropped digit counts
        {"25", -1, false, 1, "3e0"},                    // halves go up
        {"25", -1, true, 1, "-3e0"},                    // and away from zero
        {"9999999", 0, false, 3, "1e7"},                // the carry runs out of all digits
        {"19999996", -9, false, 7, "2e-2"},             // carry, then zeros dropped
        {"1000000000000001", 0, false, 7, "1e15"},      // kept zeros dropped
        {"3333333333333333", -16, false, 7, "3333333e-7"},
        {"6666666666666666", -16, false, 7, "6666667e-7"},
        {"0", 0, false, 1, "0e0"},
        {"5", 0, false, 1, "5e0"},
    };
    for (const Case& row : cases) {
        EXPECT_EQ(describe(roundDigits(formOf(row.digits, row.exponent, row.negative), row.m)), row.rounded)
            << row.digits << "e" << row.exponent << " to " << row.m;
    }
}

void expectWellFormed(double v) {
    const DecimalForm form = decimalDigits(v);
    ASSERT_GE(form.digitCount, 1) << v;
    ASSERT_LE(form.digitCount, 16) << v;
    ASSERT_NE(form.digits[0], 0) << v;
    ASSERT_NE(form.digits[form.digitCount - 1U], 0) << v;
    ASSERT_EQ(form.negative, v < 0) << v;
}

// The decimal exponent is estimated from the binary exponent and the top
// eight significand bits alone, so the extremes of every such pair decide
// whether the first digit can come out 0.
TEST(DecimalDigits, FirstDigitIsNeverZero) {
    for (std::uint64_t field = 1; field <= 2046; ++field) {
        for (std::uint64_t top = 0; top < 128; ++top) {
            const std::uint64_t bits = (field << 52) | (top << 45);
            expectWellFormed(std::bit_cast<double>(bits));
            expectWellFormed(-std::bit_cast<double>(bits | ((std::uint64_t{1} << 45) - 1)));
        }
    }
    for (int lead = 0; lead < 52; ++lead) {  // subnormals, by the position of their leading bit
        for (std::uint64_t top = 0; top < 128; ++top) {
            const std::uint64_t leading = ((128 | top) << lead) >> 7;
            const std::uint64_t rest = lead >= 7 ? (std::uint64_t{1} << (lead - 7)) - 1 : 0;
            expectWellFormed(std::bit_cast<double>(leading));
            expectWellFormed(std::bit_cast<double>(leading | rest));
        }
    }
}

// The program's steps once more on the x86 80-bit type, whose products round
// to 64 bits, nearest, ties to even, as the program's own arithmetic does.
__extension__ typedef unsigned __int128 Wide;

long double hardwareValue(Extended x) {
    return std::ldexp(static_cast<long double>(x.significand), x.exponent - 16446);
}

std::string hardwareDigits(double v) {
    const long double a = std::fabs(static_cast<long double>(v));
    if (a == 0) return "0e0";
    int binary = 0;
    std::frexp(a, &binary);  // a = f · 2^binary, 0.5 ≤ f < 1
    const int biased = binary - 1 + 16383;
    const auto top = static_cast<int>(static_cast<std::uint64_t>(std::ldexp(a, 64 - binary)) >> 56);
    const std::int64_t estimate = std::int64_t{19728} * biased + 77 * (biased / 256) + 154 * top - 323162868;
    int k = static_cast<int>(std::floor(static_cast<double>(estimate) / 65536.0));
    long double y = a;
    const int magnitude = std::abs(k);
    for (int group = 0, rest = magnitude; group < 3; ++group, rest /= 8) {
        if (rest % 8 == 0) continue;
        const auto& half = k < 0 ? powerOfTenTable.positive : powerOfTenTable.negative;
        y *= hardwareValue(half[static_cast<std::size_t>(powerOfTenIndex(group, rest % 8))]);
    }
    if (y >= std::ldexp(static_cast<long double>(0xFFFFFFFFFFFFFC66), -64)) {
        ++k;
        y *= hardwareValue(powerOfTenTable.negative[0]);
    }
    const Wide z = static_cast<Wide>(std::ldexp(y, 72)) + 922 * 256;  // exact: y ≥ 2^−9
    const auto digits = static_cast<std::uint64_t>((z * Wide{10'000'000'000'000'000}) >> 72);
    return canonical(std::to_string(digits), k - 16);
}

// What glibc's correctly rounded conversion says about |v|: its 16-digit
// form, the two 16-digit neighbours, and how far the exact value lies from
// their midpoint, in units of the 16th digit.
struct Exact {
    std::string nearest;
    std::string below;
    std::string above;
    double fromHalf;
};

Exact exactDigits(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.15e", std::fabs(v));
    std::string nearest = std::string(1, text[0]) + std::string(text + 2, 15);
    const int exponent = std::atoi(text + 18) - 15;
    std::snprintf(text, sizeof text, "%.24e", std::fabs(v));  // 25 digits: 9 beyond the 16th
    std::string below = std::string(1, text[0]) + std::string(text + 2, 15);
    const int belowExponent = std::atoi(text + 27) - 15;
    const double beyond = std::atof(std::string(text + 17, 9).c_str()) / 1e9;
    std::string above = below;
    int at = 15;
    for (; at >= 0 && above[static_cast<std::size_t>(at)] == '9'; --at) above[static_cast<std::size_t>(at)] = '0';
    int aboveExponent = belowExponent;
    if (at < 0) {
        above = "1" + above.substr(1);
        ++aboveExponent;
    } else {
        ++above[static_cast<std::size_t>(at)];
    }
    return {canonical(nearest, exponent), canonical(below, belowExponent), canonical(above, aboveExponent),
            std::fabs(beyond - 0.5)};
}

double powerOfTen(int k, int step) {
    const double power = std::strtod(("1e" + std::to_string(k)).c_str(), nullptr);
    return step == 0 ? power : std::nextafter(power, step < 0 ? 0.0 : 1e308);
}

// Values of every magnitude, with more of the kinds where the digits are
// hard: subnormals, decimal fractions like the log's rates, exact halves at
// the 17th digit, whole numbers on both sides of 10^16 and the neighbours of
// powers of ten.
double drawValue(std::mt19937_64& random, std::uint64_t turn) {
    const double sign = random() % 2 == 0 ? 1.0 : -1.0;
    switch (turn % 6) {
        case 0: {
            double v = 0;
            do v = std::bit_cast<double>(random()); while (!std::isfinite(v));
            return v;
        }
        case 1:
            return sign * std::bit_cast<double>(random() >> (12 + random() % 52));
        case 2: {
            const auto whole = static_cast<double>(random() % 10'000'000'000);
            return sign * whole / powerOfTen(static_cast<int>(random() % 10), 0);
        }
        case 3: {
            // n + j/2^q with 17 digits in all, the last of them 5: exactly half-way.
            constexpr std::uint64_t lowest[] = {1'000'000'000'000'000, 100'000'000'000'000, 10'000'000'000'000};
            const int q = 1 + static_cast<int>(random() % 3);
            const std::uint64_t low = lowest[q - 1];
            const std::uint64_t high = std::min(10 * low, std::uint64_t{1} << (53 - q));  // keeps n + j/2^q exact
            const auto whole = static_cast<double>(low + random() % (high - low));
            const auto odd = static_cast<double>(2 * (random() % (std::uint64_t{1} << (q - 1))) + 1);
            return sign * (whole + std::ldexp(odd, -q));
        }
        case 4:
            return sign * static_cast<double>(random() % 100'000'000'000'000'000);
        default:
            return sign * powerOfTen(static_cast<int>(random() % 615) - 307, static_cast<int>(random() % 3) - 1);
    }
}

// Within this distance of a half, in units of the 16th digit, the nudge of
// 0.00018 units below the half and the rounding of the scaling decide.
constexpr double nearHalf = 0.005;

TEST(DecimalDigits, IsTheNearest16DigitDecimalAwayFromHalves) {
    const char* requested = std::getenv("TALWND_DECIMAL_DIGITS_VALUES");
    const std::uint64_t count = requested != nullptr ? std::strtoull(requested, nullptr, 10) : 300'000;
    std::mt19937_64 random(1989);
    std::uint64_t exactHalves = 0;
    std::uint64_t halvesUp = 0;
    std::uint64_t nearHalves = 0;
    std::uint64_t notNearest = 0;
    double farthest = 0;
    // The second reference needs long double to be the x86 80-bit type.
    const bool x87LongDouble = LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384;
    for (std::uint64_t turn = 0; turn < count; ++turn) {
        const double v = drawValue(random, turn);
        const DecimalForm form = decimalDigits(v);
        ASSERT_EQ(form.negative, v < 0) << v;
        DecimalForm magnitude = form;
        magnitude.negative = false;
        const std::string digits = describe(magnitude);
        if (x87LongDouble) {
            ASSERT_EQ(digits, hardwareDigits(v)) << std::hexfloat << v;
        }
        const Exact exact = exactDigits(v);
        if (exact.fromHalf >= nearHalf) {
            ASSERT_EQ(digits, exact.nearest) << std::hexfloat << v;
        } else {
            ASSERT_TRUE(digits == exact.below || digits == exact.above) << std::hexfloat << v;
            if (exact.fromHalf == 0) {
                ++exactHalves;
                if (digits == exact.above) ++halvesUp;
            } else {
                ++nearHalves;
                if (digits != exact.nearest) {
                    ++notNearest;
                    farthest = std::max(farthest, exact.fromHalf);
                }
            }
        }
    }
    // The nudge sends most exact halves down; the scaling's rounding, up to
    // about a thousandth of a unit, sends some up.
    std::cout << "of " << count << " values: " << exactHalves << " exact halves at the 17th digit, " << halvesUp
              << " of them rounded up; " << nearHalves << " others within " << nearHalf
              << " units of the 16th digit from a half, " << notNearest << " of them not the nearest"
              << " (the farthest " << farthest << " units from the half)\n";
}

}  // namespace
}  // namespace talwnd
