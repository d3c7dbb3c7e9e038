/*
 * Checks that the quick sums, means and quotients equal exactly what the extended-precision
 * operations give once their result is converted back to double or single. The randomized tests
 * build operands from raw bit patterns, run the quick way and the extended way on the same pair
 * and compare the two without tolerance. Where a converted sum is infinite, the store must throw a
 * Failure instead. The hand-picked cases at the end pin rounding ties and the limits of the
 * integer and single ranges.
 */
#include "log/stored_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

namespace talwnd {
namespace {

double fromBits(std::uint64_t bits) {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The quick ways of storeSum must give what the extended sum rounded to the
// variable's precision gives, on operands drawn to land near half-way points.
TEST(StoredValue, SumsAgreeWithTheExtendedSum) {
    // The constant seed makes the run draw the same operands again, so a failing pair can be
    // reproduced.
    std::mt19937_64 random(20261220);
    long nearHalf = 0;
    for (int i = 0; i < 1'000'000; ++i) {
        // The mask keeps the sign and the 52 fraction bits; the exponent field is then set to 1000
        // to 1049, which gives magnitudes from 2^-23 to just under 2^27.
        const double a = fromBits((random() & 0x800F'FFFF'FFFF'FFFF) | (std::uint64_t{1000 + random() % 50} << 52));
        double b;
        switch (i % 4) {
            case 0: b = fromBits((random() & 0x800F'FFFF'FFFF'FFFF) | (std::uint64_t{1000 + random() % 50} << 52)); break;
            case 1: {  // about half a unit of a, give or take a few units of the extended format
                // A double has 53 significant bits, so for a between 1 and 2 the last unit is
                // 2^-52 and half of it is 2^-53.
                const int exponent = std::ilogb(a) - 53;
                b = std::ldexp(1.0, exponent) + std::ldexp(static_cast<double>(static_cast<int>(random() % 9) - 4), exponent - 64);
                ++nearHalf;
                break;
            }
            // From zero up to just under four units of a's last place: 999 * 2^-60 is about 3.9 *
            // 2^-52.
            case 2: b = std::ldexp(static_cast<double>(random() % 1000), std::ilogb(a) - 60 - static_cast<int>(random() % 20)); break;
            default: b = static_cast<double>(random() % 100000) / 10; break;
        }
        double quick = 0;
        storeSum(quick, a, b, Step::addTransfer);
        ASSERT_EQ(quick, toDouble(add(fromDouble(a), fromDouble(b)))) << a << " + " << b;
        ASSERT_EQ(roundedSum(a, b), toDouble(add(fromDouble(a), fromDouble(b)))) << a << " + " << b;
        // The reference halves while still in the extended format, so the mean must behave as if
        // it were rounded only once.
        ASSERT_EQ(meanOfTwo(a, b), toDouble(divide(add(fromDouble(a), fromDouble(b)), fromInteger(2))))
            << a << " + " << b;
    }
    EXPECT_GT(nearHalf, 0);
}

// Single sums, as the upload minutes and seconds take them: whole numbers
// beyond 2^24, operands far apart, sums beyond the single range and in its
// subnormal end.
TEST(StoredValue, SingleSumsAgreeWithTheExtendedSum) {
    std::mt19937_64 random(2024);
    // Draws a single with a random sign and fraction and an exponent field from lowest to lowest +
    // span - 1. The field must stay at 254 or below, as 255 would mean infinity or NaN.
    const auto single = [&](int lowest, int span) {
        const auto bits = static_cast<std::uint32_t>((random() & 0x807F'FFFF) |
                                                     (std::uint64_t{static_cast<unsigned>(lowest) + random() % static_cast<unsigned>(span)} << 23));
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    };
    long overflows = 0;
    for (int i = 0; i < 1'000'000; ++i) {
        float a = static_cast<float>(random() % 100'000'000);
        float b = static_cast<float>(random() % 100);
        if (i % 4 == 1) {
            a = single(100, 60);
            b = single(100, 60);
        } else if (i % 4 == 2) {
            // Fields 250 to 254 reach the largest finite singles, so sums of two operands with the
            // same sign can overflow.
            a = single(250, 5);
            b = single(250, 5);
        } else if (i % 4 == 3) {  // subnormal and the smallest normal singles
            a = single(0, 3);
            b = single(0, 3);
        }
        const float extended = toSingle(add(fromSingle(a), fromSingle(b)));
        float quick = 0;
        // Tested before the store, because an overflowing sum has no value to compare: storeSum
        // must throw.
        if (std::isinf(extended)) {
            ++overflows;
            ASSERT_THROW(storeSum(quick, a, b, Step::addTransfer), Failure) << a << " + " << b;
            continue;
        }
        storeSum(quick, a, b, Step::addTransfer);
        ASSERT_EQ(quick, extended) << a << " + " << b;
    }
    // Guards against a change of the draws that would leave the overflow branch unvisited.
    EXPECT_GT(overflows, 0);
}

// The same for the quotients of the average rates: sums of rates over counts,
// and quotients built to fall near half-way points.
TEST(StoredValue, QuotientsAgreeWithTheExtendedQuotient) {
    std::mt19937_64 random(1650);
    for (int i = 0; i < 1'000'000; ++i) {
        double a;
        double b;
        switch (i % 3) {
            case 0:
                a = static_cast<double>(random() % 100'000'000'000) / 10;
                // Adding 1 keeps the count from being zero.
                b = static_cast<double>(1 + random() % 20'000'000);
                break;
            case 1: {  // b · (q plus half a unit), give or take a little
                b = static_cast<double>(1 + random() % 1'000'000);
                const double q = fromBits((random() & 0x000F'FFFF'FFFF'FFFF) | (std::uint64_t{1023 + random() % 30} << 52));
                a = b * (q + std::ldexp(1.0, std::ilogb(q) - 53)) * (1 + static_cast<double>(static_cast<int>(random() % 5) - 2) * 0x1p-60);
                break;
            }
            default:
                // Exponent fields 600 to 1399 keep the quotient's magnitude between about 2^-800
                // and 2^800, far from overflow and from the subnormal range.
                a = fromBits((random() & 0x800F'FFFF'FFFF'FFFF) | (std::uint64_t{600 + random() % 800} << 52));
                b = fromBits((random() & 0x800F'FFFF'FFFF'FFFF) | (std::uint64_t{600 + random() % 800} << 52));
                break;
        }
        ASSERT_EQ(roundedQuotient(a, b), toDouble(divide(fromDouble(a), fromDouble(b)))) << a << " / " << b;
    }
}

TEST(StoredValue, SumsOfWholeNumbersAndTheirLimits) {
    // 4503599627370496 is 2^52, where adding 1 is still exact; 9007199254740992 is 2^53, where
    // adding 1 is a tie that rounds back to the even 2^53. Twice 1e308 exceeds the double range.
    const struct {
        double a, b;
    } cases[] = {{1, 2}, {4503599627370495, 1}, {4503599627370496, 1}, {9007199254740992, 1},
                 {-7, 3}, {0.5, 0.25}, {1e308, 1e308}};
    for (const auto& c : cases) {
        double quick = 0;
        const double extended = toDouble(add(fromDouble(c.a), fromDouble(c.b)));
        if (std::isinf(extended)) {
            EXPECT_THROW(storeSum(quick, c.a, c.b, Step::addTransfer), Failure);
            continue;
        }
        storeSum(quick, c.a, c.b, Step::addTransfer);
        EXPECT_EQ(quick, extended) << c.a << " + " << c.b;
    }
    float single = 0;
    storeSum(single, 8388607.0f, 1.0f, Step::addTransfer);
    EXPECT_EQ(single, 8388608.0f);
    // 2^24 + 1 lies half-way between two singles and goes to the even one, so the sum stays put.
    storeSum(single, 16777216.0f, 1.0f, Step::addTransfer);
    EXPECT_EQ(single, 16777216.0f);
}

TEST(StoredValue, WholeNumbersAndSinglesOnStore) {
    // Ties go to the even neighbour: 1234.5 goes down, 1235.5 goes up.
    EXPECT_EQ(storeInteger(1234.5, Step::byteField), 1234);
    EXPECT_EQ(storeInteger(1235.5, Step::byteField), 1236);
    EXPECT_EQ(storeInteger(-2147483648.0, Step::byteField), -2147483647 - 1);
    EXPECT_EQ(storeInteger(2147483647.0, Step::byteField), 2147483647);
    // Rounding gives 2147483648, one more than a 32-bit integer holds, although the operand is
    // less than one above the limit.
    EXPECT_THROW(storeInteger(2147483647.5, Step::byteField), Failure);
    EXPECT_THROW(storeInteger(1e10, Step::byteField), Failure);
    float single = 0;
    store(single, 0.1, Step::minutesField);
    EXPECT_EQ(single, 0.1f);
    EXPECT_THROW(store(single, 1e39, Step::minutesField), Failure);
}

}  // namespace
}  // namespace talwnd
