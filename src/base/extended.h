#pragma once
// The 80-bit extended format in which every floating-point expression of the
// program is evaluated: sign, 15-bit exponent biased by 16383, 64-bit
// significand with an explicit leading bit. Built on integer arithmetic so
// that every figure is the same on every CPU.

#include <cstdint>
#include <optional>

namespace talwnd {

struct Extended {
    std::uint64_t significand = 0;  // bit 63 set; 0 only for zero
    std::int32_t exponent = 0;      // biased; value = significand · 2^(exponent − 16446)
    bool negative = false;
};

inline constexpr std::int32_t extendedBias = 16383;

// Exact conversions into the format. fromDouble and fromSingle take finite
// values only.
Extended fromInteger(std::int64_t value);
Extended fromDouble(double value);
Extended fromSingle(float value);

// The four operations, each rounded once to 64 bits, nearest, ties to even.
// Results must stay inside the extended exponent range; the program's figures
// never come near its ends. divide requires a non-zero divisor.
Extended multiply(Extended a, Extended b);
Extended add(Extended a, Extended b);
Extended subtract(Extended a, Extended b);
Extended divide(Extended a, Extended b);

// −1, 0 or 1 as a is below, equal to or above b; +0 equals −0.
int compare(Extended a, Extended b);

// Rounding to the IEEE formats, nearest, ties to even, subnormals included.
// A magnitude beyond the format's range gives an infinity, as the hardware
// does with its exceptions masked; the program's callers decide that this
// ends the run.
double toDouble(Extended x);
float toSingle(Extended x);

// Rounds to a whole number, nearest, ties to even; empty when the result lies
// outside −2147483648 … 2147483647.
std::optional<std::int32_t> toInt32(Extended x);

}  // namespace talwnd
