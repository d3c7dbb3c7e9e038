#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/extended.h"

// Where long double is the x87 extended format, every operation is checked
// against the hardware, bit for bit, on operands drawn to reach the hard
// cases: ties, exact results, cancellation, and the ends of the double and
// single ranges.

namespace talwnd {
namespace {

constexpr int casesPerKind = 200000;
constexpr std::uint64_t topBit = std::uint64_t{1} << 63;

bool longDoubleIsExtended() { return LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384; }

// In memory the format is the 64-bit significand, then the sign bit and the
// 15-bit exponent, little-endian.
long double toHardware(Extended x) {
    unsigned char bytes[sizeof(long double)] = {};
    const auto signAndExponent =
        static_cast<std::uint16_t>((x.negative ? 0x8000 : 0) | x.exponent);
    std::memcpy(bytes, &x.significand, 8);
    std::memcpy(bytes + 8, &signAndExponent, 2);
    long double value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

Extended fromHardware(long double value) {
    unsigned char bytes[sizeof(long double)];
    std::memcpy(bytes, &value, sizeof value);
    Extended x;
    std::uint16_t signAndExponent;
    std::memcpy(&x.significand, bytes, 8);
    std::memcpy(&signAndExponent, bytes + 8, 2);
    x.exponent = signAndExponent & 0x7FFF;
    x.negative = (signAndExponent & 0x8000) != 0;
    return x;
}

bool same(Extended a, Extended b) {
    return a.significand == b.significand && a.exponent == b.exponent && a.negative == b.negative;
}

std::string describe(Extended x) {
    std::ostringstream text;
    text << (x.negative ? "-" : "+") << std::hex << std::uppercase << "0x" << x.significand
         << std::dec << " 2^" << (x.exponent - extendedBias - 63);
    return text.str();
}

// How many cases of each kind were checked, and the mismatches, of which
// the first few are reported in full.
struct Tally {
    std::vector<std::pair<std::string, int>> kinds;
    int mismatches = 0;
};

void mismatch(Tally& tally, const std::string& what) {
    if (++tally.mismatches <= 10) ADD_FAILURE() << what;
}

void print(const Tally& tally) {
    for (const auto& [kind, count] : tally.kinds)
        std::cout << "  " << kind << ": " << count << " cases\n";
    EXPECT_EQ(tally.mismatches, 0);
}

int drawBetween(std::mt19937_64& random, int low, int high) {
    return std::uniform_int_distribution<int>{low, high}(random);
}

std::uint64_t fewBits(std::mt19937_64& random) {
    std::uint64_t bits = 0;
    for (auto n = random() % 4; n-- != 0;) bits |= std::uint64_t{1} << (random() % 64);
    return bits;
}

// Random, or with few bits set or few clear, or with a run of low zeros: the
// last three give exact results and ties.
std::uint64_t drawSignificand(std::mt19937_64& random) {
    switch (random() % 4) {
        case 0: return random() | topBit;
        case 1: return fewBits(random) | topBit;
        case 2: return ~fewBits(random) | topBit;
        default: return (random() | topBit) & ~((std::uint64_t{1} << (random() % 64)) - 1);
    }
}

// An odd number of `length` bits, 2 … 64.
std::uint64_t drawOdd(std::mt19937_64& random, int length) {
    return random() >> (64 - length) | std::uint64_t{1} << (length - 1) | 1;
}

// m · 2^power for m not zero.
Extended normalized(std::uint64_t m, int power, bool negative) {
    const int shift = std::countl_zero(m);
    return {m << shift, extendedBias + 63 + power - shift, negative};
}

Extended drawNear(std::mt19937_64& random, int exponent) {
    return {drawSignificand(random), exponent, random() % 2 == 0};
}

Extended draw(std::mt19937_64& random, int low, int high) {
    return drawNear(random, extendedBias + drawBetween(random, low, high));
}

using Pair = std::pair<Extended, Extended>;
using DrawPair = Pair (*)(std::mt19937_64&);

Extended drawZero(std::mt19937_64& random) { return {0, 0, random() % 2 == 0}; }

// Now and then the first operand is a zero of either sign.
Pair drawMixed(std::mt19937_64& random) {
    const Extended a = random() % 32 == 0 ? drawZero(random) : draw(random, -64, 64);
    return {a, draw(random, -64, 64)};
}

// Odd factors whose lengths add up to 65 or 66 bits: their products have 64
// to 66 bits, and those of 65 bits are exact ties.
Pair drawTieFactors(std::mt19937_64& random) {
    const int a = drawBetween(random, 2, 64);
    const int b = std::max(2, 65 - a + drawBetween(random, 0, 1));
    return {normalized(drawOdd(random, a), drawBetween(random, -40, 40), random() % 2 == 0),
            normalized(drawOdd(random, b), drawBetween(random, -40, 40), random() % 2 == 0)};
}

// Divisors just above or below a power of two give quotients close to the
// dividend's own bits, near ties when the dividend has few bits.
Pair drawNearPowerOfTwoDivisor(std::mt19937_64& random) {
    const std::uint64_t small = random() >> drawBetween(random, 30, 63);
    const std::uint64_t divisor = random() % 2 == 0 ? topBit + small : ~small;
    const int exponent = extendedBias + drawBetween(random, -64, 64);
    return {draw(random, -64, 64), {divisor, exponent, random() % 2 == 0}};
}

// Quotients that miss the midpoint between two extended values by r/(2b)
// of the last place, for r = ±1 or ±3: only the remainder tells them from a
// tie. For a below b the quotient has 64 bits and 2^65·a ≡ r modulo b; for a
// above b it has 65 and 2^64·a ≡ r.
Pair drawQuotientNextToTie(std::mt19937_64& random) {
    for (;;) {
        const std::uint64_t b = (random() >> 2 | topBit) | 1;  // odd, below 1.25 · 2^63
        const bool aboveDivisor = random() % 2 == 0;
        const std::uint64_t r = random() % 2 == 0 ? 1 : 3;
        std::uint64_t a = random() % 2 == 0 ? r : b - r;
        for (int halvings = aboveDivisor ? 64 : 65; halvings-- != 0;)
            a = (a & 1) == 0 ? a / 2 : a / 2 + b / 2 + 1;  // (a + b) / 2 without a carry out
        if (aboveDivisor ? a > ~b : (a & topBit) == 0) continue;
        if (aboveDivisor) a += b;
        return {{a, extendedBias + drawBetween(random, -64, 64), random() % 2 == 0},
                {b, extendedBias + drawBetween(random, -64, 64), random() % 2 == 0}};
    }
}

// Quotients that are exact: (p·q) / p.
Pair drawExactQuotient(std::mt19937_64& random) {
    const int length = drawBetween(random, 2, 62);
    const std::uint64_t p = drawOdd(random, length);
    const std::uint64_t q = drawOdd(random, drawBetween(random, 2, 64 - length));
    return {normalized(p * q, drawBetween(random, -40, 40), random() % 2 == 0),
            normalized(p, drawBetween(random, -40, 40), random() % 2 == 0)};
}

// Operands whose exponents differ by 0 … 130, in either order; now and then
// one or both are zeros of either sign.
Pair drawApart(std::mt19937_64& random) {
    Extended a = draw(random, -64, 64);
    Extended b = drawNear(random, a.exponent - drawBetween(random, 0, 130));
    if (random() % 32 == 0) a = drawZero(random);
    if (random() % 32 == 0) b = drawZero(random);
    return random() % 2 == 0 ? Pair{a, b} : Pair{b, a};
}

// The smaller operand's lowest set bit falls half a place below the larger
// one's last place, or one place beside that where a carry or a borrow moves
// the last place: ties and their neighbours.
Pair drawStraddling(std::mt19937_64& random) {
    const Extended a = draw(random, -64, 64);
    const int lowest = drawBetween(random, 0, 63);
    const std::uint64_t significand =
        (random() | topBit) >> lowest << lowest | std::uint64_t{1} << lowest;
    const int distance = lowest + 1 + drawBetween(random, -1, 1);
    const Extended b = {significand, a.exponent - distance, random() % 2 == 0};
    return random() % 2 == 0 ? Pair{a, b} : Pair{b, a};
}

// Nearly equal magnitudes of opposite signs: equal, differing in low bits, or
// on both sides of a power of two.
Pair drawCancelling(std::mt19937_64& random) {
    Extended a = draw(random, -64, 64);
    Extended b = a;
    switch (random() % 3) {
        case 0: break;
        case 1: b.significand ^= random() >> drawBetween(random, 1, 63); break;
        default:
            a.significand = topBit | random() >> drawBetween(random, 20, 63);
            b = {~(random() >> drawBetween(random, 20, 63)), a.exponent - 1, a.negative};
    }
    b.negative = !a.negative;
    return {a, b};
}

using Operation = Extended (*)(Extended, Extended);
using HardwareOperation = long double (*)(long double, long double);

void checkOperation(Tally& tally, std::mt19937_64& random, const char* kind, DrawPair drawPair,
                    const char* symbol, Operation operation, HardwareOperation hardware) {
    for (int i = 0; i < casesPerKind; ++i) {
        const auto [a, b] = drawPair(random);
        const Extended expected = fromHardware(hardware(toHardware(a), toHardware(b)));
        const Extended result = operation(a, b);
        if (!same(result, expected))
            mismatch(tally, describe(a) + " " + symbol + " " + describe(b) + " gives " +
                                describe(result) + ", the hardware " + describe(expected));
    }
    tally.kinds.emplace_back(std::string{kind} + " " + symbol, casesPerKind);
}

TEST(ExtendedX87, OperationsAgreeWithTheHardware) {
    if (!longDoubleIsExtended()) GTEST_SKIP() << "long double is not the x87 extended format";
    std::mt19937_64 random{87};
    Tally tally;
    const HardwareOperation hardwareMultiply = [](long double a, long double b) { return a * b; };
    const HardwareOperation hardwareDivide = [](long double a, long double b) { return a / b; };
    const HardwareOperation hardwareAdd = [](long double a, long double b) { return a + b; };
    const HardwareOperation hardwareSubtract = [](long double a, long double b) { return a - b; };
    const struct {
        const char* kind;
        DrawPair drawPair;
    } products[] = {{"mixed significands", drawMixed}, {"factors giving ties", drawTieFactors}},
      quotients[] = {{"mixed significands", drawMixed},
                     {"divisors near a power of two", drawNearPowerOfTwoDivisor},
                     {"exact quotients", drawExactQuotient},
                     {"quotients next to a tie", drawQuotientNextToTie}},
      sums[] = {{"exponents 0 to 130 apart", drawApart},
                {"straddling the last place", drawStraddling},
                {"nearly cancelling", drawCancelling}};
    for (const auto& [kind, drawPair] : products)
        checkOperation(tally, random, kind, drawPair, "*", multiply, hardwareMultiply);
    for (const auto& [kind, drawPair] : quotients)
        checkOperation(tally, random, kind, drawPair, "/", divide, hardwareDivide);
    for (const auto& [kind, drawPair] : sums) {
        checkOperation(tally, random, kind, drawPair, "+", add, hardwareAdd);
        checkOperation(tally, random, kind, drawPair, "-", subtract, hardwareSubtract);
    }
    print(tally);
}

struct Format {
    int precision;
    int minExponent;
    int maxExponent;
};

constexpr Format doubleFormat{53, -1022, 1023};
constexpr Format singleFormat{24, -126, 127};

// A value of the given unbiased exponent whose bits below the format's last
// place, subnormal or not, are exactly a half, or a half and a bit more or
// less.
Extended drawTieFor(std::mt19937_64& random, const Format& format, int exponent) {
    const int kept = format.precision - std::max(0, format.minExponent - exponent);
    const int dropped = std::clamp(64 - kept, 1, 64);
    std::uint64_t significand = topBit;
    if (dropped < 64) {
        significand = (random() | topBit) >> dropped << dropped | std::uint64_t{1} << (dropped - 1);
        if (random() % 2 == 0) significand += random() % 2 == 0 ? 1 : ~std::uint64_t{0};
    }
    return {significand, extendedBias + exponent, random() % 2 == 0};
}

Extended drawMixedOrTie(std::mt19937_64& random, const Format& format, int exponent) {
    if (random() % 2 == 0) return drawTieFor(random, format, exponent);
    return drawNear(random, extendedBias + exponent);
}

// From below half the least subnormal up to the least normal values.
Extended drawSubnormal(std::mt19937_64& random, const Format& format) {
    const int exponent =
        drawBetween(random, format.minExponent - format.precision - 8, format.minExponent + 1);
    return drawMixedOrTie(random, format, exponent);
}

// Half the least subnormal, and values within a factor of two around it.
Extended drawLeastSubnormalHalf(std::mt19937_64& random, const Format& format) {
    const int exponent = format.minExponent - format.precision + drawBetween(random, -1, 1);
    const std::uint64_t significands[] = {topBit, topBit + 1, ~std::uint64_t{0},
                                          fewBits(random) | topBit, random() | topBit};
    return {significands[random() % std::size(significands)], extendedBias + exponent,
            random() % 2 == 0};
}

// Around the midpoint between the largest finite value and the next power of
// two, beyond which values round to infinity.
Extended drawOverflowThreshold(std::mt19937_64& random, const Format& format) {
    if (random() % 4 == 0)
        return drawNear(random, extendedBias + format.maxExponent + drawBetween(random, -1, 1));
    const std::uint64_t threshold = ~std::uint64_t{0} << (63 - format.precision);
    const std::uint64_t offset = random() >> drawBetween(random, 30, 63);
    const std::uint64_t significand =
        random() % 2 == 0 ? threshold - offset : std::max(threshold, threshold + offset);
    return {significand, extendedBias + format.maxExponent, random() % 2 == 0};
}

Extended drawAnyMagnitude(std::mt19937_64& random, const Format& format) {
    const int exponent =
        drawBetween(random, format.minExponent - format.precision - 20, format.maxExponent + 20);
    return drawMixedOrTie(random, format, exponent);
}

std::uint64_t bitsOf(double x) { return std::bit_cast<std::uint64_t>(x); }
std::uint32_t bitsOf(float x) { return std::bit_cast<std::uint32_t>(x); }

void checkRounding(Tally& tally, std::mt19937_64& random, const char* kind,
                   Extended (*drawFor)(std::mt19937_64&, const Format&)) {
    for (int i = 0; i < casesPerKind; ++i) {
        const Extended x = drawFor(random, doubleFormat);
        const double rounded = toDouble(x);
        const auto expected = static_cast<double>(toHardware(x));
        if (bitsOf(rounded) != bitsOf(expected))
            mismatch(tally, "toDouble " + describe(x) + " gives " + std::to_string(rounded));
        const Extended y = drawFor(random, singleFormat);
        if (bitsOf(toSingle(y)) != bitsOf(static_cast<float>(toHardware(y))))
            mismatch(tally, "toSingle " + describe(y) + " gives " + std::to_string(toSingle(y)));
    }
    tally.kinds.emplace_back(std::string{"toDouble and toSingle, "} + kind, 2 * casesPerKind);
}

// n/2 for n around 2^32 and below 2^20, and next to them.
Extended drawHalf(std::mt19937_64& random) {
    const std::int64_t n = random() % 2 == 0
                               ? (std::int64_t{1} << 32) + drawBetween(random, -(1 << 20), 1 << 20)
                               : drawBetween(random, 0, 1 << 20);
    Extended x = fromInteger(random() % 2 == 0 ? n : -n);
    --x.exponent;
    if (random() % 2 == 0 && x.significand != topBit && x.significand != ~std::uint64_t{0})
        x.significand += random() % 2 == 0 ? 1 : ~std::uint64_t{0};
    return x;
}

Extended drawAroundInt32(std::mt19937_64& random) { return draw(random, -3, 34); }

void checkToInt32(Tally& tally, std::mt19937_64& random, const char* kind,
                  Extended (*drawValue)(std::mt19937_64&)) {
    for (int i = 0; i < casesPerKind; ++i) {
        const Extended x = drawValue(random);
        const long nearest = std::lrintl(toHardware(x));
        const std::optional<std::int32_t> expected =
            nearest >= INT32_MIN && nearest <= INT32_MAX
                ? std::optional{static_cast<std::int32_t>(nearest)}
                : std::nullopt;
        if (toInt32(x) != expected) mismatch(tally, "toInt32 " + describe(x));
    }
    tally.kinds.emplace_back(std::string{"toInt32, "} + kind, casesPerKind);
}

TEST(ExtendedX87, RoundingsAgreeWithTheHardware) {
    if (!longDoubleIsExtended()) GTEST_SKIP() << "long double is not the x87 extended format";
    std::mt19937_64 random{8087};
    Tally tally;
    checkRounding(tally, random, "subnormal range", drawSubnormal);
    checkRounding(tally, random, "around half the least subnormal", drawLeastSubnormalHalf);
    checkRounding(tally, random, "around the overflow threshold", drawOverflowThreshold);
    checkRounding(tally, random, "any magnitude", drawAnyMagnitude);
    checkToInt32(tally, random, "halves and their neighbours", drawHalf);
    checkToInt32(tally, random, "magnitudes 2^-3 to 2^35", drawAroundInt32);
    print(tally);
}

// Equal values, the same with the sign or the last bit or the exponent
// changed, zeros of both signs, and unrelated values.
Pair drawComparable(std::mt19937_64& random) {
    const Extended a = random() % 16 == 0 ? drawZero(random) : draw(random, -8, 8);
    Extended b = a;
    switch (random() % 6) {
        case 0: break;
        case 1: b.negative = !b.negative; break;
        case 2: b.significand ^= a.significand == 0 ? 0 : 1; break;
        case 3: b.exponent += a.significand == 0 ? 0 : drawBetween(random, -1, 1); break;
        case 4: b = drawZero(random); break;
        default: b = draw(random, -8, 8);
    }
    return {a, b};
}

TEST(ExtendedX87, ComparisonsAndConversionsAgreeWithTheHardware) {
    if (!longDoubleIsExtended()) GTEST_SKIP() << "long double is not the x87 extended format";
    std::mt19937_64 random{387};
    Tally tally;
    for (int i = 0; i < casesPerKind; ++i) {
        const auto [a, b] = drawComparable(random);
        const long double x = toHardware(a);
        const long double y = toHardware(b);
        if (compare(a, b) != (x < y ? -1 : x > y ? 1 : 0))
            mismatch(tally, "compare " + describe(a) + " with " + describe(b));
    }
    tally.kinds.emplace_back("compare", casesPerKind);

    for (int i = 0; i < casesPerKind; ++i) {
        const std::uint64_t sign = random() % 2;
        const auto field = static_cast<std::uint64_t>(drawBetween(random, 0, 2046));
        const std::uint64_t fraction = (random() % 2 == 0 ? random() : fewBits(random)) >> 12;
        const auto d = std::bit_cast<double>(sign << 63 | field << 52 | fraction);
        if (!same(fromDouble(d), fromHardware(static_cast<long double>(d))))
            mismatch(tally, "fromDouble " + std::to_string(d));

        const auto singleField = static_cast<std::uint64_t>(drawBetween(random, 0, 254));
        const auto singleBits =
            static_cast<std::uint32_t>(sign << 31 | singleField << 23 | fraction >> 29);
        const auto f = std::bit_cast<float>(singleBits);
        if (!same(fromSingle(f), fromHardware(static_cast<long double>(f))))
            mismatch(tally, "fromSingle " + std::to_string(f));

        const auto n = static_cast<std::int64_t>(drawSignificand(random) >> (1 + random() % 63));
        for (const std::int64_t m : {n, -n}) {
            if (!same(fromInteger(m), fromHardware(static_cast<long double>(m))))
                mismatch(tally, "fromInteger " + std::to_string(m));
        }
    }
    tally.kinds.emplace_back("fromDouble, fromSingle and fromInteger", 4 * casesPerKind);
    print(tally);
}

}  // namespace
}  // namespace talwnd
