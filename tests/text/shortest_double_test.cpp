#include "text/shortest_double.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "support/random.h"

namespace talwnd {
namespace {

std::string toCharsText(double value) {
    char text[64];
    return {text, std::to_chars(text, text + sizeof text, value).ptr};
}

// Compares each value's text with std::to_chars's, and names the first few
// that differ.
struct Comparison {
    int differences = 0;

    void check(double value) {
        const std::string expected = toCharsText(value);
        const ShortText text = shortestDoubleText(value);
        const std::string_view actual = text.view();
        if (actual == expected) return;
        if (++differences <= 10) {
            ADD_FAILURE() << "bits " << std::hex << std::bit_cast<std::uint64_t>(value) << ": " << actual
                          << " where to_chars writes " << expected;
        }
    }
    // The value and the doubles on either side of it.
    void checkWithNeighbours(double value) {
        check(std::nextafter(value, -std::numeric_limits<double>::infinity()));
        check(value);
        check(std::nextafter(value, std::numeric_limits<double>::infinity()));
    }
};

TEST(ShortestDouble, TheFormsOfToChars) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0.0, "0"},
        {-0.0, "-0"},
        {1582.9599999999998, "1582.9599999999998"},  // 16 digits would read back as 1582.96
        {1582.96, "1582.96"},
        {static_cast<double>(0.1f), "0.10000000149011612"},
        {-2.5, "-2.5"},
        {1e4, "10000"},    // fixed and scientific are as long: fixed
        {1e5, "1e+05"},    // scientific is shorter
        {0.001, "0.001"},  // as long: fixed
        {0.0001, "1e-04"},
        {1.5e300, "1.5e+300"},
        {std::numeric_limits<double>::denorm_min(), "5e-324"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {std::ldexp(1.0, 60), "1152921504606846976"},  // a whole number in fixed form has its exact digits
        // Below a power of two the interval that reads back is narrower: the
        // correctly rounded ...044 reads back to another double, its neighbour
        // ...045 to this one.
        {std::ldexp(1.0, -1017), "7.120236347223045e-307"},
    };
    for (const Case& c : cases) EXPECT_EQ(shortestDoubleText(c.value).view(), c.text) << c.text;
}

// Random bit patterns over every exponent, subnormals and both signs.
TEST(ShortestDouble, AsToCharsOnRandomBitPatterns) {
    testing::Random random{0x9e3779b97f4a7c15};
    Comparison comparison;
    for (int i = 0; i < 120000; ++i) {
        std::uint64_t bits = random.next();
        if (i % 8 == 0) bits &= 0x800fffffffffffff;  // subnormal
        const double value = std::bit_cast<double>(bits);
        if (std::isfinite(value)) comparison.check(value);
    }
}

// Short decimals, where the shortest digits are those read, and their
// neighbours, where they are one digit string away from them.
TEST(ShortestDouble, AsToCharsOnShortDecimalsAndTheirNeighbours) {
    testing::Random random{0x2545f4914f6cdd1d};
    Comparison comparison;
    for (int i = 0; i < 60000; ++i) {
        std::uint64_t digits = random.next() % 100000000000000000;
        digits /= std::uint64_t{1} << random.below(57);
        char text[48];
        std::snprintf(text, sizeof text, "%llue%d", static_cast<unsigned long long>(digits),
                      static_cast<int>(random.below(632)) - 340);  // below the largest double
        comparison.checkWithNeighbours(std::strtod(text, nullptr));
    }
}

// Where the gap between doubles changes, and where fixed and scientific
// forms trade places.
TEST(ShortestDouble, AsToCharsAtPowersAndAroundTwoToThe53) {
    Comparison comparison;
    for (int power = -1074; power <= 1023; ++power) comparison.checkWithNeighbours(std::ldexp(1.0, power));
    for (int power = -323; power <= 308; ++power) {
        char text[16];
        std::snprintf(text, sizeof text, "1e%d", power);
        comparison.checkWithNeighbours(std::strtod(text, nullptr));
    }
    const double twoTo53 = std::ldexp(1.0, 53);
    for (int step = -3000; step <= 3000; ++step) {
        comparison.check(twoTo53 + step);
        comparison.check(twoTo53 * 1024 + step * 2048.0);
    }
}

// Whole numbers, as most figures are: every count up to 100,000, random
// ones of every length up to 2^53 with their trailing zeros, and the whole
// numbers above, where a double's neighbours are 2 or more apart.
TEST(ShortestDouble, AsToCharsOnWholeNumbers) {
    testing::Random random{0x2545f4914f6cdd1d};
    Comparison comparison;
    for (int n = 0; n <= 100000; ++n) comparison.check(n);
    for (int i = 0; i < 100000; ++i) {
        std::uint64_t whole = (std::uint64_t{random.below(1u << 31)} << 22 | random.below(1u << 22)) >> random.below(53);
        for (std::uint32_t zeros = random.below(8); zeros > 0 && whole < (std::uint64_t{1} << 49); --zeros) whole *= 10;
        comparison.check(static_cast<double>(whole));
        comparison.check(-static_cast<double>(whole));
        comparison.check(std::ldexp(static_cast<double>(whole | 1), 53 + static_cast<int>(random.below(12))));
    }
}

// Values as the program makes them: rates read as singles, summed in single
// precision and widened, and their averages over a count of transfers.
TEST(ShortestDouble, AsToCharsOnRatesAndTheirAverages) {
    testing::Random random{0x853c49e6748fea9b};
    Comparison comparison;
    for (int i = 0; i < 40000; ++i) {
        char text[24];
        std::snprintf(text, sizeof text, "%u.%u", random.below(100000), random.below(10));
        const float rate = std::strtof(text, nullptr);
        comparison.check(static_cast<double>(rate));
        float rateSum = 0;
        const std::uint32_t transfers = 1 + random.below(500);
        for (std::uint32_t t = 0; t < transfers % 20; ++t) rateSum += rate * static_cast<float>(t + 1);
        comparison.check(static_cast<double>(rateSum));
        comparison.check(static_cast<double>(rateSum) / transfers);
        comparison.check(-static_cast<double>(rateSum) / transfers);
    }
}

}  // namespace
}  // namespace talwnd
