#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <tuple>
#include <utility>
#include <vector>

#include "base/extended.h"
#include "base/power_of_ten.h"

namespace talwnd {
namespace {

auto fields(Extended x) { return std::tuple{x.significand, x.exponent, x.negative}; }

// Just enough whole-number arithmetic to find the extended value nearest to
// a power of ten: 32-bit limbs, least significant first, no leading zero
// limbs.
using Big = std::vector<std::uint32_t>;

Big powerOfTen(int p) {
    Big n{1};
    for (int i = 0; i < p; ++i) {
        std::uint64_t carry = 0;
        for (std::uint32_t& limb : n) {
            carry += std::uint64_t{limb} * 10;
            limb = static_cast<std::uint32_t>(carry);
            carry >>= 32;
        }
        if (carry != 0) n.push_back(static_cast<std::uint32_t>(carry));
    }
    return n;
}

int bitLength(const Big& n) {
    if (n.empty()) return 0;
    int top = 0;
    for (std::uint32_t last = n.back(); last != 0; last >>= 1) ++top;
    return 32 * static_cast<int>(n.size() - 1) + top;
}

Big shiftedLeft(const Big& n, int bits) {
    Big shifted(static_cast<std::size_t>(bits / 32), 0);
    std::uint64_t carry = 0;
    for (const std::uint32_t limb : n) {
        carry |= std::uint64_t{limb} << (bits % 32);
        shifted.push_back(static_cast<std::uint32_t>(carry));
        carry >>= 32;
    }
    if (carry != 0) shifted.push_back(static_cast<std::uint32_t>(carry));
    return shifted;
}

int compareBig(const Big& a, const Big& b) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    for (std::size_t i = a.size(); i-- != 0;)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return 0;
}

// a − b, for a ≥ b.
void subtractFrom(Big& a, const Big& b) {
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        borrow += std::int64_t{a[i]} - (i < b.size() ? std::int64_t{b[i]} : 0);
        a[i] = static_cast<std::uint32_t>(borrow);
        borrow = borrow < 0 ? -1 : 0;
    }
    while (!a.empty() && a.back() == 0) a.pop_back();
}

struct Nearest {
    Extended value;
    bool exact;
};

// The extended value nearest to num / den, ties to even, by long division.
Nearest nearestExtended(const Big& num, const Big& den) {
    // num · 2^scale / den lies in [2^64, 2^65): its 65 whole bits are the
    // significand and the rounding bit.
    int scale = 64 + bitLength(den) - bitLength(num);  // within a factor of two
    const auto scaled = [&](int by) {
        return std::pair{shiftedLeft(num, std::max(by, 0)), shiftedLeft(den, std::max(-by, 0))};
    };
    if (const auto [n, d] = scaled(scale); compareBig(n, shiftedLeft(d, 64)) < 0) ++scale;
    auto [rest, divisor] = scaled(scale);
    std::uint64_t significand = 0;
    for (int bit = 64; bit >= 1; --bit) {
        const Big part = shiftedLeft(divisor, bit);
        if (compareBig(rest, part) >= 0) {
            subtractFrom(rest, part);
            significand |= std::uint64_t{1} << (bit - 1);
        }
    }
    const bool half = compareBig(rest, divisor) >= 0;
    if (half) subtractFrom(rest, divisor);
    // The value is significand · 2^(1 − scale) before rounding.
    int exponent = extendedBias + 64 - scale;
    if (half && (!rest.empty() || (significand & 1) != 0) && ++significand == 0) {
        significand = std::uint64_t{1} << 63;
        ++exponent;
    }
    return {{significand, exponent, false}, !half && rest.empty()};
}

TEST(PowerOfTenTable, EachEntryIsTheNearestExtendedValueOfItsPower) {
    int checked = 0;
    for (int group = 0; group < 3; ++group) {
        for (int digit = 1; digit <= (group < 2 ? 7 : 5); ++digit) {
            int p = digit;
            for (int g = 0; g < group; ++g) p *= 8;
            const auto index = static_cast<std::size_t>(powerOfTenIndex(group, digit));
            const Nearest positive = nearestExtended(powerOfTen(p), Big{1});
            const Nearest negative = nearestExtended(Big{1}, powerOfTen(p));
            EXPECT_EQ(fields(powerOfTenTable.positive[index]), fields(positive.value)) << "1e" << p;
            EXPECT_EQ(fields(powerOfTenTable.negative[index]), fields(negative.value))
                << "1e-" << p;
            EXPECT_EQ(positive.exact, p <= 24) << "1e" << p;
            checked += 2;
        }
    }
    EXPECT_EQ(checked, 38);
}

// The table entry for 10^p, where p has a single non-zero octal digit.
Extended entry(int p) {
    int group = 0;
    int digit = std::abs(p);
    for (; digit % 8 == 0; digit /= 8) ++group;
    const auto& half = p > 0 ? powerOfTenTable.positive : powerOfTenTable.negative;
    return half[static_cast<std::size_t>(powerOfTenIndex(group, digit))];
}

TEST(ScaleByPowerOfTen, ZeroLeavesTheValueAsItIs) {
    const Extended xs[] = {fromInteger(0), fromDouble(-0.0), fromInteger(-7), fromDouble(0x1p-1074),
                           {0xFFFFFFFFFFFFFFFF, 20000, true}};
    for (const Extended x : xs) EXPECT_EQ(fields(scaleByPowerOfTen(x, 0)), fields(x));
}

TEST(ScaleByPowerOfTen, MultipliesByTheOctalDigitsOfTheExponentLowestFirst) {
    struct Case {
        int m;
        std::vector<int> powers;  // in the order of the products
    };
    const Case cases[] = {
        {383, {7, 56, 320}}, {-383, {-7, -56, -320}}, {346, {2, 24, 320}},
        {-346, {-2, -24, -320}}, {314, {2, 56, 256}}, {-314, {-2, -56, -256}},
        {100, {4, 32, 64}}, {-100, {-4, -32, -64}}, {9, {1, 8}}, {-64, {-64}}, {5, {5}},
    };
    // For each m above with more than one product, one of these at least
    // gives a different result when the products come in another order.
    const Extended xs[] = {fromInteger(123456789012345678), fromInteger(999999999999999999),
                           fromInteger(1), fromInteger(-851741364423228969)};
    for (const Case& c : cases) {
        for (const Extended x : xs) {
            Extended expected = x;
            for (const int p : c.powers) expected = multiply(expected, entry(p));
            EXPECT_EQ(fields(scaleByPowerOfTen(x, c.m)), fields(expected)) << "m = " << c.m;
        }
    }
}

}  // namespace
}  // namespace talwnd
