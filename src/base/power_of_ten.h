#pragma once
// Decimal scaling of extended values by table powers of ten.

#include <array>

#include "base/extended.h"

namespace talwnd {

// Entry (group g, digit d) is 10^(d·8^g); d runs 1 … 7 in groups 0 and 1 and
// 1 … 5 in group 2. Each entry is the extended value nearest to the exact
// power; 10^1 … 10^24 are exact.
struct PowerOfTenTable {
    std::array<Extended, 19> positive;
    std::array<Extended, 19> negative;
};

extern const PowerOfTenTable powerOfTenTable;

// Index of entry (g, d) in either half of the table.
constexpr int powerOfTenIndex(int group, int digit) { return group * 7 + digit - 1; }

// x · 10^m for −383 ≤ m ≤ 383: one rounded multiplication for each non-zero
// octal digit of |m|, lowest digit first.
Extended scaleByPowerOfTen(Extended x, int m);

}  // namespace talwnd
