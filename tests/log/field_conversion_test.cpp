/*
 * Pins down how convertField turns a text into a double and an error, and holds it to
 * convertFieldInFull, which works without the shortcut for plain texts. Two tables give fixed
 * texts with their values or errors. Loops over whole numbers and short decimals then compare both
 * functions with the integer itself or with strtod, and pseudo-random seven-character texts
 * compare the two with each other. These loops print the text at hand when they fail.
 */
#include "log/field_conversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <string>

namespace talwnd {
namespace {

struct Case {
    const char* text;
    double value;
};

TEST(FieldConversion, ConvertsTheTextsOfTheLog) {
    // Blanks are dropped even between digits, so " 1 2 3 4" gives 1234, and the first character
    // that cannot continue the number ends it, so "1.2.3" gives 1.2. Hexadecimal texts take the
    // sign of the smallest width that holds them: &HFFFF fills 16 bits and is -1, &H10000 needs 32
    // and is 65536, &HFFFFFFFF is -1 again.
    const Case cases[] = {
        {"", 0},
        {"abc", 0},
        {"-", 0},
        {".", 0},
        {"  12345", 12345},
        {" 1650.5", 1650.5},
        {" 1 2 3 4", 1234},
        {"12 34", 1234},
        {"- 5", -5},
        {"\t\n 7", 7},
        {"5.", 5},
        {".5", 0.5},
        {"1.2.3", 1.2},
        {"12E", 12},
        {"1E", 1},
        {"12e+", 12},
        {"1.5D2", 150},
        {"1.5d-1", 0.15},
        {"25E-1", 2.5},
        {"-0", 0},
        {"-0.0", 0},
        {"+7", 7},
        {"+-7", 0},
        {"12#", 12},
        {"12!", 12},
        {"1-2", 1},
        {"&HFFFF", -1},
        {"&H7FFF", 32767},
        {"&H10000", 65536},
        {"&HFFFFFFFF", -1},
        {"&h1f", 31},
        {"&O17", 15},
        {"&17", 15},
        {"&", 0},
        {"&H", 0},
        {"& H10", 0},
        {"  &H10", 16},
        {"&H 10", 0},
        {"32767%", 32767},
        {"-32768%", -32768},
        {"12 %", 12},
        {"2147483647&", 2147483647},
        {"&H10%", 16},
        {"1E-99999", 0},
        {"000000000000000000000001", 1},
        {"123456789012345678901", 123456789012345678000.0},
        {"0.000000000000000000001234", 1.234e-21},
        {"1E-310", 1e-310},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(convertFieldInFull(c.text).value, convertField(c.text).value) << '"' << c.text << '"';
        const FieldNumber number = convertField(c.text);
        EXPECT_EQ(number.error, FieldError::none) << '"' << c.text << '"';
        EXPECT_EQ(number.value, c.value) << '"' << c.text << '"';
        // EXPECT_EQ takes -0.0 and 0.0 as equal, so only the sign bit shows that "-0" gives a
        // plain zero.
        EXPECT_FALSE(std::signbit(number.value) && number.value == 0) << '"' << c.text << '"';
    }
}

TEST(FieldConversion, RefusesWhatDoesNotFitItsType) {
    // A suffix limits the form as well as the range: 1.% and 1E3& fail although 1 and 1000 would
    // fit. 9E308 overflows because the largest double is about 1.8E308, and &H100000000 because it
    // needs 33 bits.
    const struct {
        const char* text;
        FieldError error;
    } cases[] = {
        {"%", FieldError::typeMismatch},
        {"  %12", FieldError::typeMismatch},
        {"32768%", FieldError::typeMismatch},
        {"-32769%", FieldError::typeMismatch},
        {"1.5%", FieldError::typeMismatch},
        {"1.%", FieldError::typeMismatch},
        {"12E%", FieldError::typeMismatch},
        {"-%", FieldError::typeMismatch},
        {"2147483648&", FieldError::typeMismatch},
        {"1E3&", FieldError::typeMismatch},
        {"1E309", FieldError::overflow},
        {"9E308", FieldError::overflow},
        {"1E400", FieldError::overflow},
        {"&H100000000", FieldError::overflow},
    };
    for (const auto& c : cases) EXPECT_EQ(convertField(c.text).error, c.error) << '"' << c.text << '"';
}

TEST(FieldConversion, LastDigitFollowsTheTableScaling) {
    // The scaling by the power-of-ten table, not a correctly rounded
    // conversion, decides these.
    EXPECT_EQ(convertField("0.01207").value, std::nextafter(std::strtod("0.01207", nullptr), 0.0));
    const double nearest = std::strtod("562E-34", nullptr);
    const double converted = convertField("562E-34").value;
    EXPECT_NE(converted, nearest);
    // The result must be a direct neighbour of the nearest double; on which side is left open.
    EXPECT_TRUE(converted == std::nextafter(nearest, 0.0) || converted == std::nextafter(nearest, 1.0));
    // The largest finite double must still convert, not overflow.
    EXPECT_EQ(convertField("1.7976931348623157E308").value, 1.7976931348623157e308);
}

// Every whole number of up to seven digits converts to the nearest double,
// with and without the shortcut for plain texts.
TEST(FieldConversion, WholeNumbersOfUpToSevenDigitsAreExact) {
    char text[16];
    for (int n = 0; n <= 9999999; ++n) {
        std::snprintf(text, sizeof text, "%d", n);
        ASSERT_EQ(convertFieldInFull(text).value, n) << text;
        ASSERT_EQ(convertField(text).value, n) << text;
        std::snprintf(text, sizeof text, "%7d", n);  // as a full line holds it
        ASSERT_EQ(convertField(text).value, n) << text;
    }
}

// Every plain decimal text of up to seven characters with at most four
// decimals converts to the double nearest to its value.
TEST(FieldConversion, ShortDecimalTextsGiveTheNearestDouble) {
    std::string text;
    long checked = 0;
    for (int decimals = 1; decimals <= 4; ++decimals) {
        // The point takes one of the seven characters: with two decimals, whole runs from 0 to 4.
        for (int whole = 0; whole + 1 + decimals <= 7; ++whole) {
            const int digits = whole + decimals;
            long limit = 1;
            for (int i = 0; i < digits; ++i) limit *= 10;
            for (long n = 0; n < limit; ++n) {
                text.assign(static_cast<std::size_t>(digits) + 1, '0');
                long rest = n;
                for (int i = digits; i > 0; --i, rest /= 10) {
                    // Digits behind the point move one place right to leave room for it. With
                    // whole 4 and decimals 2, n = 1234 becomes "0012.34": digit 5 goes to index 5,
                    // digit 4 to index 3.
                    const std::size_t at = static_cast<std::size_t>(i <= whole ? i - 1 : i);
                    text[at] = static_cast<char>('0' + rest % 10);
                }
                text[static_cast<std::size_t>(whole)] = '.';
                const double nearest = std::strtod(text.c_str(), nullptr);
                ASSERT_EQ(convertFieldInFull(text).value, nearest) << text;
                ASSERT_EQ(convertField(text).value, nearest) << text;
                // The loop bounds keep text within seven characters, so this subtraction cannot
                // wrap.
                const std::string aligned = std::string(7 - text.size(), ' ') + text;
                ASSERT_EQ(convertField(aligned).value, nearest) << aligned;
                ++checked;
            }
        }
    }
    // The loops make 4,443,210 texts; the count fails the test if a changed bound leaves most of
    // them out.
    EXPECT_GT(checked, 4'000'000);
}

// Seven-character texts, the width of the byte and rate fields, drawn from
// the characters that decide their shape: the shortcut takes only those the
// full conversion gives the same number for.
TEST(FieldConversion, SevenCharacterTextsAgreeWithTheFullConversion) {
    static constexpr char alphabet[] = "    0123456789..-+E%&#x\t";
    // The shifts and xors below turn zero into zero, so the seed must not be zero.
    std::uint64_t state = 88172645463325252u;
    std::string text(7, ' ');
    for (int i = 0; i < 3'000'000; ++i) {
        for (char& c : text) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            // The size less one leaves out the literal's closing NUL.
            const std::uint64_t pick = state % (sizeof alphabet - 1);
            // Mostly spaces in front and digits behind, like the log's fields.
            const bool front = &c - text.data() < 3;
            c = (state >> 32) % 3 == 0 ? alphabet[pick] : front ? ' ' : static_cast<char>('0' + pick % 10);
        }
        const FieldNumber full = convertFieldInFull(text);
        const FieldNumber quick = convertField(text);
        ASSERT_EQ(quick.error, full.error) << '"' << text << '"';
        // Comparing the bytes also tells -0.0 from 0.0, which == would not.
        ASSERT_EQ(std::memcmp(&quick.value, &full.value, sizeof full.value), 0) << '"' << text << '"';
    }
}

}  // namespace
}  // namespace talwnd
