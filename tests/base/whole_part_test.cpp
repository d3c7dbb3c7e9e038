/*
 * Compares truncated and floored with std::trunc and std::floor, bit for bit, on chosen edge
 * values and on random doubles. Both tests pass each input through one helper, which checks the
 * two functions and prints a mismatch in hexadecimal, so the failing value can be reproduced
 * exactly.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "base/whole_part.h"

namespace talwnd {
namespace {

// The same double, bit for bit: -0 differs from +0, and any NaN matches any.
::testing::AssertionResult sameDouble(double expected, double actual) {
    // NaNs are matched before the bits are compared, because two NaNs may differ in sign or
    // payload.
    if (std::isnan(expected) && std::isnan(actual)) return ::testing::AssertionSuccess();
    if (std::bit_cast<std::uint64_t>(expected) == std::bit_cast<std::uint64_t>(actual))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << std::hexfloat << "expected " << expected << ", got " << actual;
}

void expectLikeTheLibrary(double x) {
    EXPECT_TRUE(sameDouble(std::trunc(x), truncated(x))) << std::hexfloat << "truncated(" << x << ")";
    EXPECT_TRUE(sameDouble(std::floor(x), floored(x))) << std::hexfloat << "floored(" << x << ")";
}

TEST(WholePart, EdgesOfTheIntegerRoute) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    // 0x1p52 - 0.5 is the largest double with a fraction; from 0x1p52 up neighbours are at least 1
    // apart. 0x1p63 is the first value past the signed 64-bit range.
    const double edges[] = {0.0,
                            0.5,
                            1.0,
                            1.5,
                            std::numeric_limits<double>::denorm_min(),
                            std::numeric_limits<double>::min(),
                            std::nextafter(1.0, 0.0),
                            0x1p52 - 0.5,
                            0x1p52,
                            0x1p52 + 1,
                            0x1p53 + 2,
                            0x1p63,
                            0x1p64,
                            std::numeric_limits<double>::max(),
                            inf,
                            std::numeric_limits<double>::quiet_NaN()};
    for (const double edge : edges) {
        expectLikeTheLibrary(edge);
        // Negation separates the two functions: -0.5 truncates to -0 but floors to -1.
        expectLikeTheLibrary(-edge);
    }
}

// Every exponent and sign, with random significands.
TEST(WholePart, RandomBitPatterns) {
    // The fixed seed repeats the same inputs on every run.
    std::mt19937_64 random(20261221);
    for (int i = 0; i < 200'000; ++i) expectLikeTheLibrary(std::bit_cast<double>(random()));
    for (int i = 0; i < 200'000; ++i) {
        const auto exponent = static_cast<int>(random() % 70) - 10;  // around the integer route's bound
        // The shift clears the sign and exponent bits and the mask sets the exponent to zero,
        // giving a value in [1, 2); ldexp then scales it by 2^-10 to 2^59.
        expectLikeTheLibrary(std::ldexp(std::bit_cast<double>((random() >> 12) | 0x3FF0'0000'0000'0000), exponent) *
                             (random() % 2 ? 1 : -1));
    }
}

}  // namespace
}  // namespace talwnd
