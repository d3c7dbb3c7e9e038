/*
 * Checks the Extended arithmetic in two ways: against tables of exact results, then against the
 * CPU's own double and single arithmetic on drawn values. A table row writes a nonzero Extended as
 * a 64-bit significand with its top bit set, a biased exponent and a sign, so its value is
 * significand * 2^(exponent - 16383 - 63); a zero has significand and exponent 0 and keeps its
 * sign. Results are compared field by field or as bit patterns, which tells the two zeros apart.
 * The drawn checks take finite operands from generators with fixed seeds, convert them to
 * Extended, operate, round back and stop the test at the first mismatch.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <tuple>

#include "base/extended.h"

// The expected results in the tables below were worked out with exact
// rational arithmetic, independently of this code.

namespace talwnd {
namespace {

// Comparing the fields is stricter than compare(), which holds +0 and -0 equal. It also rejects a
// result of the right value whose significand or exponent is not in the expected normalized form.
auto fields(Extended x) { return std::tuple{x.significand, x.exponent, x.negative}; }

// Bit patterns, so that -0 differs from +0.
std::uint64_t bitsOf(double x) { return std::bit_cast<std::uint64_t>(x); }
// The overload is chosen by the argument's type, so both sides of a check must have the same type.
// A float on one side and a double on the other would still compile, but would compare a 32-bit
// pattern with a 64-bit one.
std::uint32_t bitsOf(float x) { return std::bit_cast<std::uint32_t>(x); }

constexpr double doubleInfinity = std::numeric_limits<double>::infinity();
constexpr float singleInfinity = std::numeric_limits<float>::infinity();

TEST(Extended, ConvertsWholeNumbersDoublesAndSinglesExactly) {
    struct Case {
        Extended converted;
        Extended exact;
    };
    // The biased exponent is 16383 plus the power of two of the leading bit: 10 is 1.25 * 2^3,
    // hence 0xA000000000000000 and 16386. Subnormal inputs come out normalized, so 2^-1074 has its
    // top bit set and exponent 16383 - 1074 = 15309. The least int64 needs care because its
    // magnitude, 2^63, is not itself an int64. 2^53 + 1 fits the 64 bits but not a double's 53, so
    // it fails if the integer passes through a double.
    const Case cases[] = {
        {fromInteger(0), {0, 0, false}},
        {fromInteger(1), {0x8000000000000000, 16383, false}},
        {fromInteger(-1), {0x8000000000000000, 16383, true}},
        {fromInteger(10), {0xA000000000000000, 16386, false}},
        {fromInteger(std::numeric_limits<std::int64_t>::min()), {0x8000000000000000, 16446, true}},
        {fromInteger(std::numeric_limits<std::int64_t>::max()), {0xFFFFFFFFFFFFFFFE, 16445, false}},
        {fromInteger(9007199254740993), {0x8000000000000400, 16436, false}},  // 2^53 + 1
        {fromDouble(0.0), {0, 0, false}},
        {fromDouble(-0.0), {0, 0, true}},
        {fromDouble(-3.0), {0xC000000000000000, 16384, true}},
        {fromDouble(0.1), {0xCCCCCCCCCCCCD000, 16379, false}},
        {fromDouble(0x1p-1074), {0x8000000000000000, 15309, false}},
        {fromDouble(0x0.fffffffffffffp-1022), {0xFFFFFFFFFFFFF000, 15360, false}},
        {fromDouble(0x1p-1022), {0x8000000000000000, 15361, false}},
        {fromDouble(std::numeric_limits<double>::max()), {0xFFFFFFFFFFFFF800, 17406, false}},
        {fromSingle(-0.0f), {0, 0, true}},
        {fromSingle(0.1f), {0xCCCCCD0000000000, 16379, false}},
        {fromSingle(0x1p-149f), {0x8000000000000000, 16234, false}},
        {fromSingle(0x0.fffffep-126f), {0xFFFFFE0000000000, 16256, false}},
        {fromSingle(std::numeric_limits<float>::max()), {0xFFFFFF0000000000, 16510, false}},
    };
    // These rows carry no description, so the index is what identifies a failing one.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(fields(cases[i].converted), fields(cases[i].exact)) << "case " << i;
}

TEST(Extended, RoundsEachOperationToNearestTiesToEven) {
    struct Case {
        const char* what;
        // One pointer type covers add, subtract, multiply and divide, so a single loop runs the
        // rows of all four; they must keep this common signature.
        Extended (*operation)(Extended, Extended);
        Extended a;
        Extended b;
        Extended result;
    };
    // Between 1 and 2 the last place is 2^-63, so an excess of 2^-64 is a tie and goes to the even
    // significand. Just below 1 the last place is only 2^-64, which makes 2^-65 the tie there: 1 -
    // 2^-65 lies midway between 0xFFFFFFFFFFFFFFFF (odd) with exponent 16382 and 1, and gives 1.
    // Zeros follow IEEE rules: a product or quotient takes its sign from both operands, exact
    // cancellation gives +0, and a sum of zeros is -0 only when both are -0.
    const Case cases[] = {
        {"(1 + 2^-32)^2 = 1 + 2^-31 + 2^-64: a tie, kept even", multiply,
         {0x8000000080000000, 16383, false}, {0x8000000080000000, 16383, false},
         {0x8000000100000000, 16383, false}},
        {"1.5 (1 + 2^-63) = 1.5 + 2^-63 + 2^-64: a tie, rounded up to even", multiply,
         {0xC000000000000000, 16383, false}, {0x8000000000000001, 16383, false},
         {0xC000000000000002, 16383, false}},
        {"(1 + 2^-63)^2: just above 1 + 2^-62, rounded down", multiply,
         {0x8000000000000001, 16383, false}, {0x8000000000000001, 16383, false},
         {0x8000000000000002, 16383, false}},
        {"(2 - 2^-63)^2 lands in the binade above", multiply,
         {0xFFFFFFFFFFFFFFFF, 16383, false}, {0xFFFFFFFFFFFFFFFF, 16383, false},
         {0xFFFFFFFFFFFFFFFE, 16384, false}},
        {"-3 times the nearest extended to 1/10", multiply,
         {0xC000000000000000, 16384, true}, {0xCCCCCCCCCCCCCCCD, 16379, false},
         {0x999999999999999A, 16381, true}},
        {"-0 times 5 is -0", multiply,
         {0, 0, true}, {0xA000000000000000, 16385, false},
         {0, 0, true}},
        {"-2 times 0 is -0", multiply,
         {0x8000000000000000, 16384, true}, {0, 0, false},
         {0, 0, true}},
        {"-0 times -0 is +0", multiply,
         {0, 0, true}, {0, 0, true},
         {0, 0, false}},
        {"1 + 2^-64: a tie, kept even", add,
         {0x8000000000000000, 16383, false}, {0x8000000000000000, 16319, false},
         {0x8000000000000000, 16383, false}},
        {"(1 + 2^-63) + 2^-64: a tie, rounded up to even", add,
         {0x8000000000000001, 16383, false}, {0x8000000000000000, 16319, false},
         {0x8000000000000002, 16383, false}},
        {"1 + 2^-64 (1 + 2^-63): just above the tie, the sticky bit decides", add,
         {0x8000000000000000, 16383, false}, {0x8000000000000001, 16319, false},
         {0x8000000000000001, 16383, false}},
        {"1 + 2^-200 stays 1", add,
         {0x8000000000000000, 16383, false}, {0x8000000000000000, 16183, false},
         {0x8000000000000000, 16383, false}},
        {"(2 - 2^-63) + 2^-64: the rounding carries into the exponent", add,
         {0xFFFFFFFFFFFFFFFF, 16383, false}, {0x8000000000000000, 16319, false},
         {0x8000000000000000, 16384, false}},
        {"(2 - 2^-63) + 2^-63 = 2 exactly", add,
         {0xFFFFFFFFFFFFFFFF, 16383, false}, {0x8000000000000000, 16320, false},
         {0x8000000000000000, 16384, false}},
        {"1 + -1 is +0", add,
         {0x8000000000000000, 16383, false}, {0x8000000000000000, 16383, true},
         {0, 0, false}},
        {"-0 + -0 is -0", add,
         {0, 0, true}, {0, 0, true},
         {0, 0, true}},
        {"-0 + +0 is +0", add,
         {0, 0, true}, {0, 0, false},
         {0, 0, false}},
        {"+0 + -0 is +0", add,
         {0, 0, false}, {0, 0, true},
         {0, 0, false}},
        {"-0 + 3 is 3", add,
         {0, 0, true}, {0xC000000000000000, 16384, false},
         {0xC000000000000000, 16384, false}},
        {"-7 + +0 is -7", add,
         {0xE000000000000000, 16385, true}, {0, 0, false},
         {0xE000000000000000, 16385, true}},
        {"-(2^64 - 1) + 2^-2: one rounding for the whole sum", add,
         {0xFFFFFFFFFFFFFFFF, 16446, true}, {0x8000000000000000, 16381, false},
         {0xFFFFFFFFFFFFFFFF, 16446, true}},
        {"x - x is +0", subtract,
         {0x8000000000800000, 16383, false}, {0x8000000000800000, 16383, false},
         {0, 0, false}},
        {"(-x) - (-x) is +0", subtract,
         {0x8000000000800000, 16383, true}, {0x8000000000800000, 16383, true},
         {0, 0, false}},
        {"-0 - +0 is -0", subtract,
         {0, 0, true}, {0, 0, false},
         {0, 0, true}},
        {"-0 - -0 is +0", subtract,
         {0, 0, true}, {0, 0, true},
         {0, 0, false}},
        {"+0 - +0 is +0", subtract,
         {0, 0, false}, {0, 0, false},
         {0, 0, false}},
        {"1 - 2^-65: a tie between 1 - 2^-64 (odd) and 1, gives 1", subtract,
         {0x8000000000000000, 16383, false}, {0x8000000000000000, 16318, false},
         {0x8000000000000000, 16383, false}},
        {"1 - 2^-65 (1 + 2^-63): just below the tie, 1 - 2^-64", subtract,
         {0x8000000000000000, 16383, false}, {0x8000000000000001, 16318, false},
         {0xFFFFFFFFFFFFFFFF, 16382, false}},
        {"1 - 2^-66: nearer to 1", subtract,
         {0x8000000000000000, 16383, false}, {0x8000000000000000, 16317, false},
         {0x8000000000000000, 16383, false}},
        {"1 - 3 * 2^-66: nearer to 1 - 2^-64", subtract,
         {0x8000000000000000, 16383, false}, {0xC000000000000000, 16318, false},
         {0xFFFFFFFFFFFFFFFF, 16382, false}},
        {"1 - 2^-200 stays 1", subtract,
         {0x8000000000000000, 16383, false}, {0x8000000000000000, 16183, false},
         {0x8000000000000000, 16383, false}},
        {"(1 + 2^-63) - 1 = 2^-63: total cancellation but one bit", subtract,
         {0x8000000000000001, 16383, false}, {0x8000000000000000, 16383, false},
         {0x8000000000000000, 16320, false}},
        {"2 - (2 - 2^-62) = 2^-62", subtract,
         {0x8000000000000000, 16384, false}, {0xFFFFFFFFFFFFFFFE, 16383, false},
         {0x8000000000000000, 16321, false}},
        {"2^64 - (2^64 - 1) across a binade", subtract,
         {0x8000000000000000, 16447, false}, {0xFFFFFFFFFFFFFFFF, 16446, false},
         {0x8000000000000000, 16383, false}},
        {"-1 - (2^-64 (1 + 2^-63)) rounds away from zero", subtract,
         {0x8000000000000000, 16383, true}, {0x8000000000000001, 16319, false},
         {0x8000000000000001, 16383, true}},
        {"1 / 3", divide,
         {0x8000000000000000, 16383, false}, {0xC000000000000000, 16384, false},
         {0xAAAAAAAAAAAAAAAB, 16381, false}},
        {"2 / 3", divide,
         {0x8000000000000000, 16384, false}, {0xC000000000000000, 16384, false},
         {0xAAAAAAAAAAAAAAAB, 16382, false}},
        {"-1 / 10", divide,
         {0x8000000000000000, 16383, true}, {0xA000000000000000, 16386, false},
         {0xCCCCCCCCCCCCCCCD, 16379, true}},
        {"3 / 4 is exact", divide,
         {0xC000000000000000, 16384, false}, {0x8000000000000000, 16385, false},
         {0xC000000000000000, 16382, false}},
        {"1 / (1 - 2^-64): just above 1 + 2^-64, rounded up", divide,
         {0x8000000000000000, 16383, false}, {0xFFFFFFFFFFFFFFFF, 16382, false},
         {0x8000000000000001, 16383, false}},
        {"1 / (1 + 2^-63): just above 1 - 2^-63, rounded down", divide,
         {0x8000000000000000, 16383, false}, {0x8000000000000001, 16383, false},
         {0xFFFFFFFFFFFFFFFE, 16382, false}},
        {"(2 - 2^-63) / (1 + 2^-63): a quotient of 65 bits", divide,
         {0xFFFFFFFFFFFFFFFF, 16383, false}, {0x8000000000000001, 16383, false},
         {0xFFFFFFFFFFFFFFFD, 16383, false}},
        {"(2^64 - 1) / (2^64 - 3)", divide,
         {0xFFFFFFFFFFFFFFFF, 16446, false}, {0xFFFFFFFFFFFFFFFD, 16446, false},
         {0x8000000000000001, 16383, false}},
        {"(2^64 - 3) / (2^64 - 1)", divide,
         {0xFFFFFFFFFFFFFFFD, 16446, false}, {0xFFFFFFFFFFFFFFFF, 16446, false},
         {0xFFFFFFFFFFFFFFFE, 16382, false}},
        {"(2^64 - 1) / (2^63 + 1)", divide,
         {0xFFFFFFFFFFFFFFFF, 16446, false}, {0x8000000000000001, 16446, false},
         {0xFFFFFFFFFFFFFFFD, 16383, false}},
        {"-0 / 5 is -0", divide,
         {0, 0, true}, {0xA000000000000000, 16385, false},
         {0, 0, true}},
    };
    // A failure prints both field triples and the row's description, and the loop goes on to the
    // remaining rows.
    for (const Case& c : cases)
        EXPECT_EQ(fields(c.operation(c.a, c.b)), fields(c.result)) << c.what;
}

TEST(Extended, ComparesByValueWithBothZerosEqual) {
    struct Case {
        const char* what;
        Extended a;
        Extended b;
        // The exact result expected from compare(a, b): -1, 0 or 1. Another negative or positive
        // number would fail, even with the right sign.
        int order;
    };
    // For equal signs the exponent decides before the significand: 2 is above 1.5 although its
    // significand, 0x8000000000000000, is the smaller one. For two negative values the order by
    // magnitude is reversed. A zero has to be handled apart from the sign rule, since -0 differs
    // from +0 in its sign but must compare equal to it.
    const Case cases[] = {
        {"+0 and -0",
         {0, 0, false}, {0, 0, true}, 0},
        {"-0 and +0",
         {0, 0, true}, {0, 0, false}, 0},
        {"-0 and 1",
         {0, 0, true}, {0x8000000000000000, 16383, false}, -1},
        {"+0 and -1",
         {0, 0, false}, {0x8000000000000000, 16383, true}, 1},
        {"-0 and 2^-16000",
         {0, 0, true}, {0x8000000000000000, 383, false}, -1},
        {"-2^-16000 and +0",
         {0x8000000000000000, 383, true}, {0, 0, false}, -1},
        {"1 and 1",
         {0x8000000000000000, 16383, false}, {0x8000000000000000, 16383, false}, 0},
        {"-1 and -1",
         {0x8000000000000000, 16383, true}, {0x8000000000000000, 16383, true}, 0},
        {"1 and 1 + 2^-63",
         {0x8000000000000000, 16383, false}, {0x8000000000000001, 16383, false}, -1},
        {"-1 and -(1 + 2^-63)",
         {0x8000000000000000, 16383, true}, {0x8000000000000001, 16383, true}, 1},
        {"2 and 1.5",
         {0x8000000000000000, 16384, false}, {0xC000000000000000, 16383, false}, 1},
        {"-2 and -1.5",
         {0x8000000000000000, 16384, true}, {0xC000000000000000, 16383, true}, -1},
        {"-2 and 1",
         {0x8000000000000000, 16384, true}, {0x8000000000000000, 16383, false}, -1},
        {"1 and -2",
         {0x8000000000000000, 16383, false}, {0x8000000000000000, 16384, true}, 1},
        {"2^-1 and 2^1000",
         {0x8000000000000000, 16382, false}, {0x8000000000000000, 17383, false}, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(compare(c.a, c.b), c.order) << c.what;
}

TEST(Extended, RoundsToDoubleWithSubnormalsAndOverflow) {
    struct Case {
        const char* what;
        Extended x;
        double rounded;
    };
    // A normal double keeps 53 of the 64 bits, so the low 11 are dropped and 0x400 is exactly half
    // a place. Below 2^-1022 the last place stays at 2^-1074 and more bits go: at 2^-1030 only 45
    // are kept, so in the row with many bits the 2^-1070 term survives and the 2^-1080 term is
    // dropped. Rounding to 53 bits first and again to the subnormal place could give a different
    // result. The largest double has an odd last bit, so the tie above it goes up, to infinity.
    const Case cases[] = {
        {"1 + 2^-53: a tie, kept even",
         {0x8000000000000400, 16383, false}, 0x1p0},
        {"1 + 3 * 2^-53: a tie, rounded up to even",
         {0x8000000000000C00, 16383, false}, 0x1.0000000000002p0},
        {"1 + 2^-53 + 2^-63: above the tie",
         {0x8000000000000401, 16383, false}, 0x1.0000000000001p0},
        {"1 + 2^-53 - 2^-63: below the tie",
         {0x80000000000003FF, 16383, false}, 0x1p0},
        {"the least subnormal, 2^-1074",
         {0x8000000000000000, 15309, false}, 0x1p-1074},
        {"2^-1075, half the least subnormal: a tie, to 0",
         {0x8000000000000000, 15308, false}, 0.0},
        {"-2^-1075 gives -0",
         {0x8000000000000000, 15308, true}, -0.0},
        {"2^-1075 (1 + 2^-63): above the tie, the least subnormal",
         {0x8000000000000001, 15308, false}, 0x1p-1074},
        {"2^-1075 (2 - 2^-63): nearest the least subnormal",
         {0xFFFFFFFFFFFFFFFF, 15308, false}, 0x1p-1074},
        {"3 * 2^-1075: a tie between 1 and 2 least subnormals, to 2",
         {0xC000000000000000, 15309, false}, 0x1p-1073},
        {"5 * 2^-1075: a tie, to 2 least subnormals",
         {0xA000000000000000, 15310, false}, 0x1p-1073},
        {"2^-1076 gives 0",
         {0x8000000000000000, 15307, false}, 0.0},
        {"2^-16000 gives 0",
         {0x8000000000000000, 383, false}, 0.0},
        {"a subnormal with many bits: 2^-1030 (1 + 2^-20 + 2^-40 + 2^-50)",
         {0x8000080000802000, 15353, false}, 0x1.0000100001p-1030},
        {"2^-1022 - 2^-1075: a tie, carries to the least normal",
         {0xFFFFFFFFFFFFF800, 15360, false}, 0x1p-1022},
        {"2^-1022 - 2^-1075 - 2^-1085: the largest subnormal",
         {0xFFFFFFFFFFFFF7FE, 15360, false}, 0x1.ffffffffffffep-1023},
        {"2^-1022 (1 - 2^-64) rounds up to the least normal",
         {0xFFFFFFFFFFFFFFFF, 15360, false}, 0x1p-1022},
        {"the largest double",
         {0xFFFFFFFFFFFFF800, 17406, false}, 0x1.fffffffffffffp1023},
        {"(2 - 2^-53) 2^1023: a tie above the largest double, to infinity",
         {0xFFFFFFFFFFFFFC00, 17406, false}, doubleInfinity},
        {"-(2 - 2^-53) 2^1023 gives -infinity",
         {0xFFFFFFFFFFFFFC00, 17406, true}, -doubleInfinity},
        {"(2 - 2^-53 - 2^-63) 2^1023: just below the tie, the largest double",
         {0xFFFFFFFFFFFFFBFF, 17406, false}, 0x1.fffffffffffffp1023},
        {"2^1024 gives infinity",
         {0x8000000000000000, 17407, false}, doubleInfinity},
        {"2^16000 gives infinity",
         {0x8000000000000000, 32383, false}, doubleInfinity},
        {"-0 stays -0",
         {0, 0, true}, -0.0},
    };
    // With == on doubles, a result of +0 would pass where -0 is expected; the bit patterns catch
    // it.
    for (const Case& c : cases)
        EXPECT_EQ(bitsOf(toDouble(c.x)), bitsOf(c.rounded)) << c.what;
}

TEST(Extended, RoundsToSingleWithSubnormalsAndOverflow) {
    struct Case {
        const char* what;
        Extended x;
        float rounded;
    };
    // A normal single keeps 24 bits, so the low 40 are dropped and half a place is 0x8000000000;
    // subnormals have their last place at 2^-149. The row 1 + 2^-24 + 2^-63 fails if the value
    // goes through double: that step loses the 2^-63, leaves a tie, and the second rounding then
    // gives 1 instead of 1 + 2^-23.
    const Case cases[] = {
        {"1 + 2^-24: a tie, kept even",
         {0x8000008000000000, 16383, false}, 0x1p0f},
        {"1 + 3 * 2^-24: a tie, rounded up to even",
         {0x8000018000000000, 16383, false}, 0x1.000004p0f},
        {"1 + 2^-24 + 2^-63: above the tie",
         {0x8000008000000001, 16383, false}, 0x1.000002p0f},
        {"the least subnormal, 2^-149",
         {0x8000000000000000, 16234, false}, 0x1p-149f},
        {"2^-150, half the least subnormal: a tie, to 0",
         {0x8000000000000000, 16233, false}, 0.0f},
        {"-2^-150 gives -0",
         {0x8000000000000000, 16233, true}, -0.0f},
        {"2^-150 (1 + 2^-63): the least subnormal",
         {0x8000000000000001, 16233, false}, 0x1p-149f},
        {"3 * 2^-150: a tie, to 2 least subnormals",
         {0xC000000000000000, 16234, false}, 0x1p-148f},
        {"2^-151 gives 0",
         {0x8000000000000000, 16232, false}, 0.0f},
        {"2^-126 - 2^-150: a tie, carries to the least normal",
         {0xFFFFFF0000000000, 16256, false}, 0x1p-126f},
        {"2^-126 - 2^-150 - 2^-170: the largest subnormal",
         {0xFFFFFEFFFFF00000, 16256, false}, 0x1.fffffcp-127f},
        {"the largest single",
         {0xFFFFFF0000000000, 16510, false}, 0x1.fffffep127f},
        {"(2 - 2^-24) 2^127: a tie above the largest single, to infinity",
         {0xFFFFFF8000000000, 16510, false}, singleInfinity},
        {"(2 - 2^-24 - 2^-63) 2^127: the largest single",
         {0xFFFFFF7FFFFFFFFF, 16510, false}, 0x1.fffffep127f},
        {"-2^128 gives -infinity",
         {0x8000000000000000, 16511, true}, -singleInfinity},
        {"the largest double gives infinity",
         {0xFFFFFFFFFFFFF800, 17406, false}, singleInfinity},
        {"-0 stays -0",
         {0, 0, true}, -0.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bitsOf(toSingle(c.x)), bitsOf(c.rounded)) << c.what;
}

TEST(Extended, RoundsToInt32OrNothingOutsideItsRange) {
    struct Case {
        const char* what;
        Extended x;
        // An empty optional means that the rounded value does not fit, which keeps it distinct
        // from a result of 0.
        std::optional<std::int32_t> rounded;
    };
    // The range applies to the rounded value, not to the operand. -2147483648.5 lies outside the
    // range but its tie goes to the even -2147483648, which fits, while 2147483647.5 rounds to
    // 2147483648, which does not. With exponent 16393 the leading bit is worth 2^10, so 11 bits
    // are whole and 53 are fraction: 1234.5 is a tie and goes to the even 1234.
    const Case cases[] = {
        {"2147483647",
         {0xFFFFFFFE00000000, 16413, false}, 2147483647},
        {"2147483647.5 rounds to 2147483648",
         {0xFFFFFFFF00000000, 16413, false}, std::nullopt},
        {"2147483647.5 - 2^-32",
         {0xFFFFFFFEFFFFFFFE, 16413, false}, 2147483647},
        {"2147483648",
         {0x8000000000000000, 16414, false}, std::nullopt},
        {"-2147483648",
         {0x8000000000000000, 16414, true}, std::numeric_limits<std::int32_t>::min()},
        {"-2147483648.5: a tie, to even -2147483648",
         {0x8000000080000000, 16414, true}, std::numeric_limits<std::int32_t>::min()},
        {"-2147483648.5 - 2^-32",
         {0x8000000080000001, 16414, true}, std::nullopt},
        {"-2147483649.5: a tie, to even -2147483650",
         {0x8000000180000000, 16414, true}, std::nullopt},
        {"-2147483649",
         {0x8000000100000000, 16414, true}, std::nullopt},
        {"2^40",
         {0x8000000000000000, 16423, false}, std::nullopt},
        {"2^16000",
         {0x8000000000000000, 32383, false}, std::nullopt},
        {"0.5: a tie, to 0",
         {0x8000000000000000, 16382, false}, 0},
        {"-0.5: a tie, to 0",
         {0x8000000000000000, 16382, true}, 0},
        {"0.5 (1 + 2^-63)",
         {0x8000000000000001, 16382, false}, 1},
        {"0.5 (1 - 2^-64)",
         {0xFFFFFFFFFFFFFFFF, 16381, false}, 0},
        {"1.5 gives 2",
         {0xC000000000000000, 16383, false}, 2},
        {"2.5 gives 2",
         {0xA000000000000000, 16384, false}, 2},
        {"-1.5 gives -2",
         {0xC000000000000000, 16383, true}, -2},
        {"1234.5 gives 1234",
         {0x9A50000000000000, 16393, false}, 1234},
        {"1235.5 gives 1236",
         {0x9A70000000000000, 16393, false}, 1236},
        {"2^-16000",
         {0x8000000000000000, 383, false}, 0},
        {"-0",
         {0, 0, true}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(toInt32(c.x), c.rounded) << c.what;
}

// The checks below compare with IEEE double and single arithmetic, which
// every CPU has, on many drawn values.

// The low `width` bits: random, or with up to three bits set so that ties
// and exact results come up often.
std::uint64_t drawBits(std::mt19937_64& random, int width) {
    // The width must be from 1 to 64, since the place of a set bit is drawn modulo it.
    const auto places = static_cast<unsigned>(width);
    // Shifting a 64-bit value by 64 is undefined, so the full width gets its mask separately.
    const std::uint64_t mask = places == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << places) - 1;
    if (random() % 2 == 0) return random() & mask;
    std::uint64_t bits = 0;
    // The same place may be drawn twice, so n counts draws rather than distinct bits. With n = 0
    // the result is 0, which makes zeros, powers of two and whole numbers frequent among the
    // values built from it.
    for (auto n = random() % 4; n-- != 0;) bits |= std::uint64_t{1} << (random() % places);
    return bits;
}

// Both ends are included, and low must not exceed high. How the distribution maps generator output
// to values is left to the standard library, so one seed can give different operands with
// different libraries.
int drawBetween(std::mt19937_64& random, int low, int high) {
    return std::uniform_int_distribution<int>{low, high}(random);
}

// Returned as 64 bits so that callers can shift it to bit 31 or bit 63 without overflow.
std::uint64_t drawSign(std::mt19937_64& random) { return random() % 2; }

float drawSingle(std::mt19937_64& random) {
    // An exponent field of 255 would mean infinity or NaN, so it stops at 254. Field 0 is included
    // and gives zeros and subnormals.
    const auto field = static_cast<std::uint64_t>(drawBetween(random, 0, 254));
    // The parts do not overlap: sign in bit 31, field in bits 23 to 30, fraction below. The
    // language does not fix whether the sign or the fraction is drawn first, so the operands for a
    // seed may also depend on the compiler.
    return std::bit_cast<float>(
        static_cast<std::uint32_t>(drawSign(random) << 31 | field << 23 | drawBits(random, 23)));
}

// Exponents over the whole double range, half of them around the single
// range and just beyond its ends.
double drawDouble(std::mt19937_64& random) {
    // A field of 2047 would be infinity or NaN and is left out. The second range covers exponents
    // -160 to 130, passing the least single subnormal, 2^-149, and the overflow at 2^128, so that
    // narrowing to single meets both ends often.
    const int field = random() % 2 == 0 ? drawBetween(random, 0, 2046)
                                        : drawBetween(random, 1023 - 160, 1023 + 130);
    return std::bit_cast<double>(drawSign(random) << 63 |
                                 static_cast<std::uint64_t>(field) << 52 | drawBits(random, 52));
}

// Products of singles are exact in the extended format, and for sums and
// quotients the 64 bits are more than twice the single's 24 plus two, so
// rounding the extended result to single gives the correctly rounded single
// result, as IEEE single arithmetic does.
TEST(Extended, AgreesWithIeeeSingleArithmetic) {
    std::mt19937_64 random{20240611};
    for (int i = 0; i < 100000; ++i) {
        const float a = drawSingle(random);
        const float b = drawSingle(random);
        const Extended x = fromSingle(a);
        const Extended y = fromSingle(b);
        // Two 24-bit factors give at most 48 bits, and even 2^-149 squared is 2^-298, well within
        // the extended exponents. The product is therefore rounded only in toSingle, also where
        // the single result is subnormal or infinite.
        ASSERT_EQ(bitsOf(toSingle(multiply(x, y))), bitsOf(a * b)) << a << " * " << b;
        ASSERT_EQ(bitsOf(toSingle(add(x, y))), bitsOf(a + b)) << a << " + " << b;
        ASSERT_EQ(bitsOf(toSingle(subtract(x, y))), bitsOf(a - b)) << a << " - " << b;
        // This skips divisors of either sign of zero, where IEEE gives infinity or NaN. A zero
        // dividend stays in and checks the sign of the zero quotient.
        if (b != 0) {
            ASSERT_EQ(bitsOf(toSingle(divide(x, y))), bitsOf(a / b)) << a << " / " << b;
        }
    }
}

TEST(Extended, AgreesWithIeeeConversions) {
    std::mt19937_64 random{20240612};
    for (int i = 0; i < 100000; ++i) {
        const double d = drawDouble(random);
        // Each finite double fits the extended format exactly, so the round trip must return the
        // same bits, including those of -0 and of subnormals.
        ASSERT_EQ(bitsOf(toDouble(fromDouble(d))), bitsOf(d)) << d;
        ASSERT_EQ(bitsOf(toSingle(fromDouble(d))), bitsOf(static_cast<float>(d))) << d;

        // A scaling by a power of two is exact, so its subnormal results are
        // rounded once, as by ldexp.
        const double fraction = std::ldexp(static_cast<double>(drawBits(random, 52)), -52);
        // The exponent is at least -1022, so this value is normal and keeps all 53 of its bits. A
        // subnormal here would already have been rounded once, before the scaling under test.
        const double normal = std::ldexp(1.0 + fraction, drawBetween(random, -1022, -960));
        // The results run from unchanged normal values down to about 2^-1082, below half the least
        // subnormal, where they round to 0.
        const int down = drawBetween(random, 0, 60);
        const Extended scaled = multiply(fromDouble(normal), fromDouble(std::ldexp(1.0, -down)));
        ASSERT_EQ(bitsOf(toDouble(scaled)), bitsOf(std::ldexp(normal, -down)))
            << normal << " 2^-" << down;

        // Shifting by at least one place keeps the value below 2^63, so it converts to a
        // nonnegative int64 and -n cannot overflow. The varying shift gives integers of all
        // lengths, and those longer than 53 bits make the conversion back to double round.
        const auto n = static_cast<std::int64_t>(drawBits(random, 64) >> (1 + random() % 63));
        ASSERT_EQ(bitsOf(toDouble(fromInteger(n))), bitsOf(static_cast<double>(n))) << n;
        ASSERT_EQ(bitsOf(toDouble(fromInteger(-n))), bitsOf(static_cast<double>(-n))) << -n;
        // The cast goes from int64 to float in one rounding, so the extended path must not round
        // to double on the way.
        ASSERT_EQ(bitsOf(toSingle(fromInteger(n))), bitsOf(static_cast<float>(n))) << n;
    }
}

TEST(Extended, RoundsToInt32AsNearbyint) {
    std::mt19937_64 random{20240613};
    for (int i = 0; i < 100000; ++i) {
        // Halves around the ends of the range, and fractions of every size.
        const int offset = drawBetween(random, -(1 << 20), 1 << 20);
        // An odd offset gives a half next to 2^31: offset -1 gives 2147483647.5, which rounds out
        // of range, while its negative rounds to -2147483648 and fits. Both forms are exact in a
        // double. The other branch scales a 53-bit integer to below 2^-3 at one end and to just
        // under 2^35 at the other, well beyond the range.
        const double d = random() % 2 == 0
                             ? (0x1p32 + offset) / 2
                             : std::ldexp(static_cast<double>(drawBits(random, 53)),
                                          drawBetween(random, -56, -18));
        // The int32 range reaches one further on the negative side, so each magnitude is tried
        // with both signs.
        for (const double x : {d, -d}) {
            // nearbyint follows the current rounding mode, which by default is to nearest with
            // ties to even, the rule toInt32 is held to.
            const double nearest = std::nearbyint(x);
            // The test is made on the rounded double, before the cast, because casting a double
            // outside the int32 range is undefined. The upper bound is exclusive, as 2^31 is the
            // first value that does not fit.
            const auto expected = nearest >= -0x1p31 && nearest < 0x1p31
                                      ? std::optional{static_cast<std::int32_t>(nearest)}
                                      : std::nullopt;
            ASSERT_EQ(toInt32(fromDouble(x)), expected) << x;
        }
    }
}

}  // namespace
}  // namespace talwnd
