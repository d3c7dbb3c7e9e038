#include "text/decimal_digits.h"

#include <cstddef>
#include <optional>

#include "base/extended.h"
#include "base/power_of_ten.h"

namespace talwnd {
namespace {

constexpr std::uint64_t tenToThe16 = 10'000'000'000'000'000;

// L = 1 − 922·2^−64. A scaled value at or above it would reach 1 once the
// nudge is added, so it is scaled down by one more power of ten.
constexpr Extended limit{0xFFFFFFFFFFFFFC66, extendedBias - 1, false};

// The nudge 922·2^−64, counted in units of 2^−72: 0.49982 units of the 16th
// digit, so that truncating after it rounds to nearest, a half going down
// unless the scaling has lifted it by more than the 0.00018 units left.
constexpr std::uint64_t nudge = std::uint64_t{922} << 8;

struct WideProduct {
    std::uint64_t high;
    std::uint64_t low;
};

// a · b exactly, as two 64-bit halves.
WideProduct multiplyWide(std::uint64_t a, std::uint64_t b) {
    constexpr std::uint64_t lowHalf = 0xFFFFFFFF;
    const std::uint64_t lowLow = (a & lowHalf) * (b & lowHalf);
    const std::uint64_t highLow = (a >> 32) * (b & lowHalf);
    const std::uint64_t lowHigh = (a & lowHalf) * (b >> 32);
    const std::uint64_t highHigh = (a >> 32) * (b >> 32);
    // Cannot overflow: at most (2^32 − 1)^2 + 2·(2^32 − 1) = 2^64 − 1.
    const std::uint64_t cross = (lowLow >> 32) + (highLow & lowHalf) + lowHigh;
    return {highHigh + (highLow >> 32) + (cross >> 32), (cross << 32) | (lowLow & lowHalf)};
}

// a div b rounded towards minus infinity, for b > 0: the exponent estimate of
// a value below 1 is negative.
std::int32_t floorDivide(std::int32_t a, std::int32_t b) {
    const std::int32_t quotient = a / b;
    return (a % b < 0) ? quotient - 1 : quotient;
}

// An estimate of the decimal exponent K of a, 10^(K−1) ≤ a < 10^K, from its
// biased exponent E and top eight significand bits b; it may come out one too
// low, which the limit check mends. Precondition: a is a non-zero double.
int decimalExponentEstimate(Extended a) {
    const std::int32_t e = a.exponent;
    const auto b = static_cast<std::int32_t>(a.significand >> 56);
    return floorDivide(19728 * e + 77 * (e / 256) + 154 * b - 323162868, 65536);
}

// floor(z · 10^16) for z = y + 922·2^−64 taken exactly: the first 16 decimal
// digits of z after the point. Precondition: 2^−9 ≤ y < L, so that z is a
// whole multiple of 2^−72 below 1.
std::uint64_t truncatedDigits(Extended y) {
    // z · 2^72 = significand · 2^shift + nudge, held as high · 2^64 + low.
    const int shift = y.exponent - (extendedBias - 9);
    std::uint64_t low = y.significand << shift;
    std::uint64_t high = shift == 0 ? 0 : y.significand >> (64 - shift);
    low += nudge;
    if (low < nudge) ++high;
    // high < 2^8, so high · 10^16 plus the carry from the low part fits.
    const WideProduct lowPart = multiplyWide(low, tenToThe16);
    return (high * tenToThe16 + lowPart.high) >> 8;
}

// |a| when it is a whole number below 10^16: then its own digits are its
// 16-digit form, which the scaling would give as well, far from any half.
std::optional<std::uint64_t> smallWholeNumber(Extended a) {
    const int power = a.exponent - extendedBias;  // a = significand · 2^(power − 63)
    if (power < 0 || power > 53) return std::nullopt;
    const int fractionBits = 63 - power;
    if ((a.significand & ((std::uint64_t{1} << fractionBits) - 1)) != 0) return std::nullopt;
    const std::uint64_t whole = a.significand >> fractionBits;
    if (whole >= tenToThe16) return std::nullopt;
    return whole;
}

// The exact digits of a whole number. Precondition: magnitude < 10^16.
DecimalForm wholeNumberDigits(bool negative, std::uint64_t magnitude) {
    DecimalForm form;
    form.negative = negative;
    if (magnitude == 0) {
        form.digitCount = 1;
        return form;
    }
    while (magnitude % 10 == 0) {
        magnitude /= 10;
        ++form.exponent;
    }
    std::array<std::uint8_t, 16> reversed{};
    int count = 0;
    for (; magnitude != 0; magnitude /= 10) {
        reversed[static_cast<std::size_t>(count++)] = static_cast<std::uint8_t>(magnitude % 10);
    }
    form.digitCount = static_cast<std::uint8_t>(count);
    for (int i = 0; i < count; ++i) {
        form.digits[static_cast<std::size_t>(i)] = reversed[static_cast<std::size_t>(count - 1 - i)];
    }
    return form;
}

}  // namespace

DecimalForm integerDigits(std::int32_t value) {
    const bool negative = value < 0;
    const auto bits = static_cast<std::uint32_t>(value);
    return wholeNumberDigits(negative, negative ? 0U - bits : bits);  // −2147483648 too
}

DecimalForm decimalDigits(double v) {
    Extended a = fromDouble(v);
    const bool negative = a.negative;
    a.negative = false;
    if (a.significand == 0) return wholeNumberDigits(false, 0);  // −0 too
    if (const auto whole = smallWholeNumber(a)) return wholeNumberDigits(negative, *whole);

    int k = decimalExponentEstimate(a);
    Extended y = scaleByPowerOfTen(a, -k);
    if (compare(y, limit) >= 0) {
        ++k;
        y = multiply(y, powerOfTenTable.negative[powerOfTenIndex(0, 1)]);
    }
    // The 16 digits stand for 0.d1…d16 · 10^k.
    DecimalForm form = wholeNumberDigits(negative, truncatedDigits(y));
    form.exponent += k - 16;
    return form;
}

DecimalForm roundDigits(DecimalForm form, int m) {
    if (form.digitCount > m) {
        const bool up = form.digits[static_cast<std::size_t>(m)] >= 5;
        form.exponent += form.digitCount - m;
        form.digitCount = static_cast<std::uint8_t>(m);
        if (up) {
            // A 9 that would become 10 leaves the string and carries left.
            while (form.digitCount > 0 && form.digits[form.digitCount - 1U] == 9) {
                --form.digitCount;
                ++form.exponent;
            }
            if (form.digitCount == 0) {
                form.digits[0] = 1;
                form.digitCount = 1;
            } else {
                ++form.digits[form.digitCount - 1U];
            }
        }
    }
    while (form.digitCount > 1 && form.digits[form.digitCount - 1U] == 0) {
        --form.digitCount;
        ++form.exponent;
    }
    return form;
}

}  // namespace talwnd
