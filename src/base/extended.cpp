#include "base/extended.h"

#include <bit>
#include <cstring>

namespace talwnd {
namespace {

__extension__ typedef unsigned __int128 Wide;

constexpr std::uint64_t topBit = std::uint64_t{1} << 63;

int leadingZeros(Wide m) {
    const auto high = static_cast<std::uint64_t>(m >> 64);
    return high != 0 ? std::countl_zero(high)
                     : 64 + std::countl_zero(static_cast<std::uint64_t>(m));
}

// Rounds m · 2^(exponent − 16510) to 64 significant bits, nearest, ties to
// even. m is not zero. Where m stands for an inexact value, its lowest bit is
// a sticky bit set to 1, with at least two exact bits above it below the kept
// 64, so that no rounding decision changes.
Extended roundWide(bool negative, std::int32_t exponent, Wide m) {
    const int shift = leadingZeros(m);
    m <<= shift;
    exponent -= shift;
    auto kept = static_cast<std::uint64_t>(m >> 64);
    const auto rest = static_cast<std::uint64_t>(m);
    if (rest > topBit || (rest == topBit && (kept & 1) != 0)) {
        ++kept;
        if (kept == 0) {
            kept = topBit;
            ++exponent;
        }
    }
    return {kept, exponent, negative};
}

Extended fromMagnitude(bool negative, std::uint64_t magnitude) {
    if (magnitude == 0) return {0, 0, negative};
    const int shift = std::countl_zero(magnitude);
    return {magnitude << shift, extendedBias + 63 - shift, negative};
}

// |a| < |b|
bool magnitudeBelow(Extended a, Extended b) {
    if (a.significand == 0) return b.significand != 0;
    if (b.significand == 0) return false;
    if (a.exponent != b.exponent) return a.exponent < b.exponent;
    return a.significand < b.significand;
}

// Rounds |x| to a binary format of `precision` significand bits whose normal
// exponents run from minExponent to maxExponent, and returns the format's bit
// pattern without the sign. A carry out of the significand moves into the
// exponent field, up to the pattern of infinity.
std::uint64_t roundToFormat(Extended x, int precision, int minExponent, int maxExponent) {
    if (x.significand == 0) return 0;
    const int exponent = x.exponent - extendedBias;
    const std::uint64_t infinity = static_cast<std::uint64_t>(2 * maxExponent + 1)
                                   << (precision - 1);
    if (exponent > maxExponent) return infinity;
    int shift = 64 - precision;
    if (exponent < minExponent) shift += minExponent - exponent;
    if (shift > 64) return 0;
    const Wide significand = x.significand;
    auto kept = static_cast<std::uint64_t>(significand >> shift);
    const Wide rest = significand & ((Wide{1} << shift) - 1);
    const Wide half = Wide{1} << (shift - 1);
    if (rest > half || (rest == half && (kept & 1) != 0)) ++kept;
    if (exponent < minExponent) return kept;  // subnormal, or the least normal after a carry
    // kept holds the leading bit, which adds one to the biased exponent field.
    const auto biasedLessOne = static_cast<std::uint64_t>(exponent + maxExponent - 1);
    return (biasedLessOne << (precision - 1)) + kept;
}

}  // namespace

Extended fromInteger(std::int64_t value) {
    const bool negative = value < 0;
    const std::uint64_t magnitude =
        negative ? std::uint64_t{0} - static_cast<std::uint64_t>(value)
                 : static_cast<std::uint64_t>(value);
    return fromMagnitude(negative, magnitude);
}

Extended fromDouble(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const bool negative = (bits >> 63) != 0;
    const auto field = static_cast<std::int32_t>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    if (field == 0) {
        Extended x = fromMagnitude(negative, fraction);  // fraction · 2^−1074
        if (fraction != 0) x.exponent -= 1074;
        return x;
    }
    return {(fraction | (std::uint64_t{1} << 52)) << 11, field - 1023 + extendedBias, negative};
}

Extended fromSingle(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const bool negative = (bits >> 31) != 0;
    const auto field = static_cast<std::int32_t>((bits >> 23) & 0xFF);
    const std::uint64_t fraction = bits & ((std::uint32_t{1} << 23) - 1);
    if (field == 0) {
        Extended x = fromMagnitude(negative, fraction);  // fraction · 2^−149
        if (fraction != 0) x.exponent -= 149;
        return x;
    }
    return {(fraction | (std::uint64_t{1} << 23)) << 40, field - 127 + extendedBias, negative};
}

Extended multiply(Extended a, Extended b) {
    const bool negative = a.negative != b.negative;
    if (a.significand == 0 || b.significand == 0) return {0, 0, negative};
    const Wide product = Wide{a.significand} * b.significand;
    return roundWide(negative, a.exponent + b.exponent - extendedBias + 1, product);
}

Extended add(Extended a, Extended b) {
    if (b.significand == 0) {
        if (a.significand == 0) return {0, 0, a.negative && b.negative};
        return a;
    }
    if (a.significand == 0) return b;
    if (magnitudeBelow(a, b)) std::swap(a, b);
    // One bit of headroom above, 63 exact bits below; the smaller operand
    // shifted past them leaves a sticky bit.
    const Wide larger = Wide{a.significand} << 63;
    Wide smaller = Wide{b.significand} << 63;
    const int distance = a.exponent - b.exponent;
    if (distance >= 127) {
        smaller = 1;
    } else if (distance > 0) {
        const bool lost = (smaller & ((Wide{1} << distance) - 1)) != 0;
        smaller = (smaller >> distance) | Wide{lost};
    }
    if (a.negative == b.negative) return roundWide(a.negative, a.exponent + 1, larger + smaller);
    const Wide difference = larger - smaller;
    if (difference == 0) return {0, 0, false};
    return roundWide(a.negative, a.exponent + 1, difference);
}

Extended subtract(Extended a, Extended b) {
    b.negative = !b.negative;
    return add(a, b);
}

Extended divide(Extended a, Extended b) {
    const bool negative = a.negative != b.negative;
    if (a.significand == 0) return {0, 0, negative};
    const std::int32_t exponent = a.exponent - b.exponent + extendedBias;
    if (b.significand == topBit) return roundWide(negative, exponent, Wide{a.significand} << 64);
    // A 64- or 65-bit quotient, then 64 more bits from the remainder, the
    // last one sticky.
    const Wide dividend = Wide{a.significand} << 64;
    const Wide quotient = dividend / b.significand;
    const Wide remainder = dividend % b.significand;
    const Wide fraction = (remainder << 64) / b.significand;
    const bool lost = (remainder << 64) % b.significand != 0;
    if ((quotient >> 64) != 0) {
        const Wide m = (quotient << 63) | (fraction >> 1) | Wide{lost || (fraction & 1) != 0};
        return roundWide(negative, exponent, m);
    }
    return roundWide(negative, exponent - 1, (quotient << 64) | fraction | Wide{lost});
}

int compare(Extended a, Extended b) {
    if (a.significand == 0 && b.significand == 0) return 0;
    if (a.negative != b.negative) return a.negative ? -1 : 1;
    if (a.significand == b.significand && a.exponent == b.exponent) return 0;
    const bool below = magnitudeBelow(a, b);
    return (below != a.negative) ? -1 : 1;
}

double toDouble(Extended x) {
    std::uint64_t bits = roundToFormat(x, 53, -1022, 1023);
    if (x.negative) bits |= std::uint64_t{1} << 63;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

float toSingle(Extended x) {
    auto bits = static_cast<std::uint32_t>(roundToFormat(x, 24, -126, 127));
    if (x.negative) bits |= std::uint32_t{1} << 31;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::optional<std::int32_t> toInt32(Extended x) {
    if (x.significand == 0) return 0;
    const int exponent = x.exponent - extendedBias;
    if (exponent > 31) return std::nullopt;
    std::uint64_t magnitude = 0;
    if (exponent >= -1) {
        const int shift = 63 - exponent;  // 32 … 64
        const Wide significand = x.significand;
        magnitude = static_cast<std::uint64_t>(significand >> shift);
        const Wide rest = significand & ((Wide{1} << shift) - 1);
        const Wide half = Wide{1} << (shift - 1);
        if (rest > half || (rest == half && (magnitude & 1) != 0)) ++magnitude;
    }
    const std::uint64_t limit = x.negative ? std::uint64_t{1} << 31 : (std::uint64_t{1} << 31) - 1;
    if (magnitude > limit) return std::nullopt;
    const auto value = static_cast<std::int64_t>(magnitude);
    return static_cast<std::int32_t>(x.negative ? -value : value);
}

}  // namespace talwnd
