/*
 * Checks the text formatNumericField makes for a value in a given format, first against tables of
 * written-out texts and then against a second computation in whole numbers. A table value sits in
 * a variant, whose held type picks the overload and with it the exponent letter. The second
 * computation, referenceField, starts from the digits of decimalDigits or integerDigits, so it
 * checks rounding, width and layout but not those digits themselves.
 */
#include "text/numeric_field.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <variant>

#include "text/decimal_digits.h"

namespace talwnd {
namespace {

using Value = std::variant<std::int32_t, float, double>;

// Copying into a string lets the text outlive the temporary field that visit returns.
std::string fieldOf(NumericFieldFormat format, Value value) {
    return std::string(std::visit([format](auto v) { return formatNumericField(format, v); }, value).view());
}

// A text without an exponent comes back unchanged, so one table row serves all three kinds: "%
// 1D+06" becomes "% 1E+06", while "%1234" stays as it is.
std::string withLetter(std::string text, char letter) {
    for (char& c : text) {
        if (c == 'D') c = letter;
    }
    return text;
}

constexpr bool sameFormat(NumericFieldFormat a, NumericFieldFormat b) {
    return a.integerPositions == b.integerPositions && a.grouping == b.grouping && a.decimals == b.decimals;
}

// The initializers give the positions before the point, the grouping and the decimals. A comma
// takes up a position itself, so "#,###.##" has five: four "#" and the comma.
static_assert(sameFormat(countFormat, {6, true, 0}));
static_assert(sameFormat(byteFormat, {10, true, 0}));
static_assert(sameFormat(abortFormat, {3, false, 0}));
static_assert(sameFormat(rateFormat, {5, false, 1}));
static_assert(sameFormat(minutesFormat, {6, false, 0}));
static_assert(sameFormat(secondsFormat, {2, false, 0}));
static_assert(sameFormat(numericFieldFormat("#,###.##"), {5, true, 2}));  // a "," counts wherever it stands

constexpr std::array<NumericFieldFormat, 6> fields = {countFormat, byteFormat, abortFormat,
                                                      rateFormat, minutesFormat, secondsFormat};

// One row per value, one text per field in the order of `fields`. A whole
// number is checked as a 32-bit integer and a single too, whose exponent
// letter is "E" where the double's is "D".
struct ExampleRow {
    double value;
    bool whole;
    // An empty text marks a field that is not compared for that row: the byte field of a value
    // that is not whole.
    std::array<const char*, 6> texts;
};

// The row of 1234567 shows three outcomes. It fits the ten positions of byteFormat with its
// commas, is four too wide for abortFormat and gets a "%" in front, and is five too wide for
// secondsFormat, which leaves one digit and an exponent.
TEST(NumericField, GivesTheTextsOfTheWorkedExamples) {
    const ExampleRow rows[] = {
        {0, true, {"     0", "         0", "  0", "    0.0", "     0", " 0"}},
        {7, true, {"     7", "         7", "  7", "    7.0", "     7", " 7"}},
        {1234, true, {" 1,234", "     1,234", "%1234", " 1234.0", "  1234", "%1234"}},
        {99999, true, {"99,999", "    99,999", "%99999", "99999.0", " 99999", "%99999"}},
        {999999, true, {"%999,999", "   999,999", "%999999", "%999999.0", "999999", "%999999"}},
        {1234567, true, {"%1,234,567", " 1,234,567", "%1234567", "%1234567.0", "%1234567", "% 1D+06"}},
        {12345678, true, {"%12,345,678", "12,345,678", "% 12D+06", "%12345678.0", "%12345678", "% 1D+07"}},
        {2345.65, false, {" 2,346", "", "%2346", " 2345.7", "  2346", "%2346"}},
        {0.04, false, {"     0", "", "  0", "    0.0", "     0", " 0"}},
    };
    for (const ExampleRow& row : rows) {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i == 1 && !row.whole) continue;  // byte totals are integers only
            EXPECT_EQ(fieldOf(fields[i], row.value), row.texts[i]) << row.value << " in field " << i;
            if (!row.whole) continue;
            const std::string integerText = withLetter(row.texts[i], 'E');
            // Neither cast changes the value: the largest whole row, 12345678, is below 2^24, so
            // even a single holds it exactly.
            EXPECT_EQ(fieldOf(fields[i], static_cast<std::int32_t>(row.value)), integerText) << row.value;
            EXPECT_EQ(fieldOf(fields[i], static_cast<float>(row.value)), integerText) << row.value;
        }
    }
}

struct FieldCase {
    NumericFieldFormat format;
    // The way a number is written in a table chooses the alternative: 100 is tested as a 32-bit
    // integer, 100.0 as a double and 100.0f as a single.
    Value value;
    const char* text;
};

void expectTexts(const FieldCase* begin, const FieldCase* end) {
    for (const FieldCase* row = begin; row != end; ++row) {
        std::visit([&](auto v) { EXPECT_EQ(fieldOf(row->format, v), row->text) << v; }, row->value);
    }
}

// The double nearest 0.15 lies slightly below it, but 16 digits bring it back to
// 0.1500000000000000, which rounds up to 0.2. With 8.45 the shortfall is large enough to survive
// in the sixteenth digit, so the 4 after the first decimal is dropped.
TEST(NumericField, RoundsAverageRatesFromTheirSixteenDigitForm) {
    const FieldCase cases[] = {
        {rateFormat, 2345.678, " 2345.7"},
        {rateFormat, 2345.45, " 2345.5"},
        {rateFormat, 1234.55, " 1234.6"},
        {rateFormat, 8.45, "    8.4"},  // 8.449999999999999 in 16 digits
        {rateFormat, 1.45, "    1.5"},  // 1.450000000000000 in 16 digits
        {rateFormat, 0.95, "    1.0"},
        {rateFormat, 0.15, "    0.2"},
        {rateFormat, 0.05, "    0.1"},
        {rateFormat, 99999.94, "99999.9"},
        {rateFormat, 99999.95, "%100000.0"},
        {rateFormat, 123456.78, "%123456.8"},
        {rateFormat, 2147483647.0, "% 2147.5D+06"},
        {rateFormat, 2345.65f, " 2345.6"},  // the single is 2345.64990234375, not 7 digits first
        {rateFormat, 2345.65, " 2345.7"},
        {rateFormat, 1650.5f, " 1650.5"},
    };
    expectTexts(std::begin(cases), std::end(cases));
}

// Up to four positions too many widen the field behind a "%"; from five on the exponent form takes
// over. 123456789 with its commas needs 11 positions where countFormat has 6, so five digits are
// kept, 12345 rounds up to 12346 because a 6 follows, and four dropped digits give D+04.
TEST(NumericField, FitsChangesWidthAndFormAtEachBoundary) {
    const FieldCase cases[] = {
        // "#####,": six positions, the trailing "," one of them.
        {countFormat, 99999, "99,999"},
        {countFormat, 100000, "%100,000"},
        {countFormat, -9999, "-9,999"},
        {countFormat, -10000, "%-10,000"},
        {countFormat, -1234, "-1,234"},
        {countFormat, 12345678.0, "%12,345,678"},  // four positions too wide
        {countFormat, 123456789.0, "% 12346D+04"},  // five
        {countFormat, -1234567, "%-1,234,567"},
        {countFormat, -12345678, "%-12346E+03"},
        // "#########,"
        {byteFormat, 99999999, "99,999,999"},
        {byteFormat, 100000000, "%100,000,000"},
        {byteFormat, -9999999, "-9,999,999"},
        {byteFormat, -10000000, "%-10,000,000"},
        {byteFormat, 2147483647, "%2,147,483,647"},
        {byteFormat, std::numeric_limits<std::int32_t>::min(), "%-2,147,483,648"},
        {byteFormat, 99999999999.0, "%99,999,999,999"},
        {byteFormat, 100000000000.0, "% 100000000D+03"},
        // "###"
        {abortFormat, 999, "999"},
        {abortFormat, 1000, "%1000"},
        {abortFormat, -99, "-99"},
        {abortFormat, -100, "%-100"},
        {abortFormat, 9999999.0, "%9999999"},
        {abortFormat, 10000000.0, "% 10D+06"},
        {abortFormat, 12345678.0, "% 12D+06"},
        {abortFormat, 12345678.0f, "% 12E+06"},
        {abortFormat, -999999.0, "%-999999"},
        {abortFormat, -1000000.0, "%-10D+05"},
        // "#####.#"
        {rateFormat, -5.0, "   -5.0"},
        {rateFormat, -9999.94, "-9999.9"},
        {rateFormat, -9999.95, "%-10000.0"},
        {rateFormat, 999999999.94, "%999999999.9"},
        {rateFormat, 999999999.96, "% 1000.0D+06"},
        {rateFormat, -999999999.96, "%-1000.0D+06"},
        // "######"
        {minutesFormat, 999999, "999999"},
        {minutesFormat, 1000000, "%1000000"},
        {minutesFormat, 9999999999.0, "%9999999999"},
        {minutesFormat, 10000000000.0, "% 10000D+06"},
        // "##"
        {secondsFormat, 99, "99"},
        {secondsFormat, 100, "%100"},
        {secondsFormat, -5, "-5"},
        {secondsFormat, -10, "%-10"},
        {secondsFormat, 999999.0f, "%999999"},
        {secondsFormat, 9999999.0, "% 1D+07"},  // the carry of the mantissa moves into the exponent
        {secondsFormat, std::numeric_limits<std::int32_t>::min(), "%-2E+09"},
        // Exponents from 100 on keep all their digits.
        {secondsFormat, 1e100, "% 1D+100"},
        {rateFormat, 1.5e300, "% 1500.0D+297"},
    };
    expectTexts(std::begin(cases), std::end(cases));
}

// The magnitude is rounded and the sign put back afterwards, so -2.5 goes to -3, away from zero. A
// negative value that rounds to zero keeps its minus, as -0.4 does, while a negative zero prints
// without one.
TEST(NumericField, RoundsHalvesUpAndKeepsTheSignOfZero) {
    const FieldCase cases[] = {
        {secondsFormat, 0.5, " 1"},
        {secondsFormat, 2.5, " 3"},
        {secondsFormat, 0.4, " 0"},
        {secondsFormat, -0.5, "-1"},
        {secondsFormat, -2.5f, "-3"},
        {secondsFormat, 9.5f, "10"},
        {secondsFormat, 99.5, "%100"},
        {abortFormat, 999.5, "%1000"},
        {abortFormat, 999.5f, "%1000"},
        {countFormat, 99999.5, "%100,000"},
        {rateFormat, 99.96, "  100.0"},
        {rateFormat, 0.04, "    0.0"},
        {rateFormat, -0.05, "   -0.1"},
        {rateFormat, -0.04, "   -0.0"},
        {secondsFormat, -0.4, "-0"},
        {secondsFormat, -0.0, " 0"},
        {secondsFormat, -0.0f, " 0"},
        {rateFormat, -0.0, "    0.0"},
        {rateFormat, 0.0f, "    0.0"},
        {minutesFormat, 1e-300, "     0"},
        {rateFormat, 4.9e-324, "    0.0"},
    };
    expectTexts(std::begin(cases), std::end(cases));
}

// A call that does not resolve makes the concept false instead of stopping the build, so refused
// types can be asserted as well as accepted ones.
template <typename T>
concept Formattable = requires(T value) { formatNumericField(countFormat, value); };

TEST(NumericField, TakesOnlyTheThreeValueKinds) {
    static_assert(Formattable<std::int32_t> && Formattable<float> && Formattable<double>);
    static_assert(!Formattable<std::int64_t> && !Formattable<std::uint32_t> && !Formattable<long double>);
}

// 64 bits would overflow: a magnitude near 10^20, counted in hundredths for a field with one
// decimal, reaches 10^22, and an unsigned 64-bit integer ends near 1.8 x 10^19.
__extension__ typedef __int128 Wide;

Wide powerOfTen(int n) {
    Wide power = 1;
    for (int i = 0; i < n; ++i) power *= 10;
    return power;
}

// Digits come out last first and are put in front. The loop body runs before the test, so zero
// gives "0" and not an empty text. The number must not be negative.
std::string wideText(Wide n) {
    std::string text;
    do text.insert(text.begin(), static_cast<char>('0' + static_cast<int>(n % 10)));
    while ((n /= 10) != 0);
    return text;
}

// The field text once more by whole-number arithmetic: the magnitude in
// tenths of the field's last place, truncated (only the first dropped digit
// counts), then rounded half up. Precondition: magnitude below 10^20.
std::string referenceField(NumericFieldFormat format, const DecimalForm& form, char letter) {
    Wide digits = 0;
    for (int i = 0; i < form.digitCount; ++i) digits = digits * 10 + form.digits[static_cast<std::size_t>(i)];
    // Digits 234565 with exponent -2 stand for 2345.65. With one decimal the shift is 0, so tenths
    // is 234565, units is 23457 after rounding, and the parts are 2345 and 7.
    const int shift = form.exponent + format.decimals + 1;
    // Below a shift of -30 the result is zero anyway, and stopping there keeps the power of ten
    // within 128 bits.
    const Wide tenths = shift >= 0 ? digits * powerOfTen(shift) : (shift < -30 ? 0 : digits / powerOfTen(-shift));
    const Wide units = (tenths + 5) / 10;
    const std::string whole = wideText(units / powerOfTen(format.decimals));
    std::string fraction;
    if (format.decimals > 0) {
        fraction = wideText(units % powerOfTen(format.decimals));
        // The remainder loses its leading zeros as a number: with two decimals, 5 has to become
        // "05".
        fraction.insert(0, static_cast<std::size_t>(format.decimals) - fraction.size(), '0');
    }

    // A whole part of zero counts as no digits, because the "0" before the point may be left out
    // of the width needed. That is why 1 is taken off again below.
    const int k = whole == "0" ? 0 : static_cast<int>(whole.size());
    std::string grouped = whole;
    // Working from the right keeps the positions still to come valid: 1234567 becomes 1234,567 and
    // then 1,234,567.
    for (int at = k - 3; format.grouping && at > 0; at -= 3) grouped.insert(static_cast<std::size_t>(at), ",");
    const int needed = static_cast<int>(grouped.size()) - (k == 0 ? 1 : 0) + (form.negative ? 1 : 0);
    const int excess = needed - format.integerPositions;
    const std::string sign = form.negative ? "-" : "";
    const std::string decimalPart = format.decimals > 0 ? "." + fraction : "";
    if (excess > 0 && excess <= 4) return "%" + sign + grouped + decimalPart;
    if (excess <= 0) {
        return std::string(static_cast<std::size_t>(-excess - (k == 0 ? 1 : 0)), ' ') + sign + grouped + decimalPart;
    }
    // One position goes to the sign, a "-" or a space, and the others hold mantissa digits.
    const int mantissaDigits = format.integerPositions - 1;
    const int significant = mantissaDigits + format.decimals;
    const std::string all = wideText(units);
    int power = -format.decimals + static_cast<int>(all.size()) - significant;  // of the last mantissa digit
    Wide kept = units / powerOfTen(std::max(0, static_cast<int>(all.size()) - significant));
    // This second rounding starts from units, which are already rounded to the field's last place,
    // and again looks at the first dropped digit alone.
    if (static_cast<int>(all.size()) > significant && all[static_cast<std::size_t>(significant)] >= '5') ++kept;
    if (static_cast<int>(all.size()) < significant) kept = units * powerOfTen(significant - static_cast<int>(all.size()));
    // Rounding can carry into one digit more. For 9999999 in secondsFormat the kept 9 becomes 10,
    // so it turns back into 1 and the exponent rises from 6 to 7.
    if (kept == powerOfTen(significant)) {
        kept /= 10;
        ++power;
    }
    const std::string mantissa = wideText(kept);
    // The power belongs to the last mantissa digit; moving to the last digit before the point adds
    // the decimals. For the six fields the result is positive here, so "+" can be fixed.
    const int exponent = power + format.decimals;
    return "%" + std::string(form.negative ? "-" : " ") + mantissa.substr(0, static_cast<std::size_t>(mantissaDigits)) +
           (format.decimals > 0 ? "." + mantissa.substr(static_cast<std::size_t>(mantissaDigits)) : "") + letter + "+" +
           (exponent < 10 ? "0" : "") + std::to_string(exponent);
}

// Over many values of all three kinds, with up to twenty digits in front of
// the point or sixteen places after it, each field gives the text of the
// reference.
TEST(NumericField, AgreesWithWholeNumberArithmeticOnRandomValues) {
    std::mt19937_64 random(77);
    for (int i = 0; i < 40000; ++i) {
        // A whole number of up to 16 digits, moved by up to 10 places either way.
        const auto digits = static_cast<double>(random() % static_cast<std::uint64_t>(powerOfTen(1 + static_cast<int>(random() % 16))));
        // The factor runs from 10^-16 to 10^4, which keeps magnitudes within about 10^20, the
        // range referenceField can handle.
        const double wide = (random() % 2 == 0 ? 1.0 : -1.0) * digits * std::pow(10.0, static_cast<double>(random() % 21) - 16.0);
        const auto single = static_cast<float>(wide);
        // Shifting by 33 to 63 leaves 31 bits down to 1, so the cast cannot turn negative and the
        // sign is applied separately. The smallest 32-bit integer does not arise this way and is
        // covered by the tables.
        const auto integer = static_cast<std::int32_t>(random() >> (33 + random() % 31)) * (random() % 2 == 0 ? 1 : -1);
        for (const NumericFieldFormat format : fields) {
            ASSERT_EQ(fieldOf(format, wide), referenceField(format, decimalDigits(wide), 'D')) << wide;
            ASSERT_EQ(fieldOf(format, single), referenceField(format, decimalDigits(static_cast<double>(single)), 'E')) << single;
            ASSERT_EQ(fieldOf(format, integer), referenceField(format, integerDigits(integer), 'E')) << integer;
        }
    }
}

}  // namespace
}  // namespace talwnd
