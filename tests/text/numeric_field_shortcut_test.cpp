/*
 * Draws values from fixed seeds and compares formatNumericField with the longer route, fieldTextOf
 * over the digits from decimalDigits or integerDigits. Each value goes through six formats, and
 * for the random ones numericFieldLength must also give the length of the text. Doubles are
 * compared with the letter "D", singles and integers with "E".
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

#include "text/decimal_digits.h"
#include "text/numeric_field.h"

namespace talwnd {
namespace {

const NumericFieldFormat formats[] = {countFormat, byteFormat, abortFormat, rateFormat, minutesFormat, secondsFormat};

// The short ways of formatNumericField must give the text of the full
// decimal-form path for every value; these are drawn around the places where
// they could part: halves of the field's last place, the width boundaries,
// whole numbers, and values of every magnitude.
TEST(NumericFieldShortcut, AgreesWithTheDecimalFormPath) {
    std::mt19937_64 random(1991);
    const double scales[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    for (int i = 0; i < 600'000; ++i) {
        double value;
        switch (i % 5) {
            case 0: value = static_cast<double>(random() % 2'000'000) / 20.0; break;  // exact halves of tenths
            // The step to the next double, up or down by bit 3 of i, lands just beside a half: a
            // hair above or below 0.15, for instance.
            case 1: value = std::nextafter(static_cast<double>(random() % 200'000) / 20.0, (i & 8) ? 1e9 : -1e9); break;
            case 2: value = static_cast<double>(random() % 1'000'000'000) / scales[random() % 10]; break;
            case 3: value = static_cast<double>(random() % 20'000'000'000ull); break;
            default: {
                // Random bits can also form an infinity or a NaN; 0.5 takes their place, so both
                // paths get finite values only.
                std::uint64_t bits = random();
                std::memcpy(&value, &bits, sizeof value);
                if (!std::isfinite(value)) value = 0.5;
                break;
            }
        }
        if (random() & 1) value = -value;
        for (const NumericFieldFormat& format : formats) {
            ASSERT_EQ(formatNumericField(format, value).view(), fieldTextOf(format, decimalDigits(value), 'D').view())
                << value;
            ASSERT_EQ(numericFieldLength(format, value), formatNumericField(format, value).length) << value;
            const auto single = static_cast<float>(value);
            // A double beyond the range of a single narrows to infinity and is left out here.
            if (std::isfinite(single)) {
                ASSERT_EQ(formatNumericField(format, single).view(),
                          fieldTextOf(format, decimalDigits(static_cast<double>(single)), 'E').view())
                    << single;
                ASSERT_EQ(numericFieldLength(format, single), formatNumericField(format, single).length) << single;
            }
        }
    }
}

TEST(NumericFieldShortcut, IntegersAgreeWithTheirDigits) {
    std::mt19937 random(7);
    // The smallest value is written as a subtraction because 2147483648 does not fit an int before
    // the minus is applied.
    const std::int32_t edges[] = {0, 1, -1, 99999999, 100000000, -9999999, -10000000, 2147483647, -2147483647 - 1};
    for (std::int32_t value : edges)
        for (const NumericFieldFormat& format : formats)
            EXPECT_EQ(formatNumericField(format, value).view(), fieldTextOf(format, integerDigits(value), 'E').view())
                << value;
    for (int i = 0; i < 500'000; ++i) {
        // The shift of 0 to 31 spreads the values over all lengths up to 32 bits. Only a shift of
        // 0 can leave the top bit set, so negative values are rare.
        const auto value = static_cast<std::int32_t>(random() >> (random() % 32));
        for (const NumericFieldFormat& format : formats)
        {
            ASSERT_EQ(formatNumericField(format, value).view(), fieldTextOf(format, integerDigits(value), 'E').view())
                << value;
            ASSERT_EQ(numericFieldLength(format, value), formatNumericField(format, value).length) << value;
        }
    }
}

}  // namespace
}  // namespace talwnd
