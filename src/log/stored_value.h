#pragma once
// Storing an extended result into a double, single or 32-bit integer
// variable, with the overflow and invalid-operation faults unmasked: a value
// beyond the variable's range ends the run with "Overflow".

#include <cmath>
#include <cstdint>
#include <cstring>

#include "base/failure.h"
#include "base/extended.h"

namespace talwnd {

void store(double& variable, Extended value, Step step);
void store(float& variable, Extended value, Step step);

// A double rounded to single precision (nearest, ties to even) on store.
void store(float& variable, double value, Step step);

// A double rounded to a whole number, nearest, ties to even.
std::int32_t storeInteger(double value, Step step);

// The sums below are stored for every transfer, so their quick checks are
// inlined here and only the rare rest goes through the extended format.

// Half a unit in the last place of a normal double that is not a power of
// two; 0 where the quick check of a sum does not hold (powers of two, where
// the unit changes, and values near the ends of the range).
inline double halfUnitInTheLastPlace(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const auto field = static_cast<int>((bits >> 52) & 0x7FF);
    if ((bits & ((std::uint64_t{1} << 52) - 1)) == 0 || field < 64 || field > 2000) return 0;
    const std::uint64_t halfBits = static_cast<std::uint64_t>(field - 53) << 52;  // 2^(exponent − 53)
    double half;
    std::memcpy(&half, &halfBits, sizeof half);
    return half;
}

// The extended sum, once rounded to double, differs from the double sum only
// when it lands exactly on a half-way point between two doubles. The exact
// error e of the double sum s (a + b = s + e) tells how far the exact sum lies
// from those points: while |e| stays clear of half a unit by more than the
// extended format's own half unit (2^−11 of it), the extended sum cannot land
// on one.
inline bool doubleSumIsExtendedSum(double a, double b, double& sum) {
    sum = a + b;
    const double bPart = sum - a;
    const double error = (a - (sum - bPart)) + (b - bPart);
    if (error == 0) return true;
    const double half = halfUnitInTheLastPlace(sum);
    return std::fabs(error) < half - half / 1024;
}

template <class Value>
bool smallWholeNumber(Value value, Value limit) {
    return value > -limit && value < limit && value == static_cast<Value>(static_cast<std::int64_t>(value));
}

// a + b in the extended format, rounded to double.
double extendedSum(double a, double b);
void storeSumInFull(float& variable, float a, float b, Step step);

// a + b added in extended precision and rounded to double, for figures that
// are not stored; an infinity beyond the range.
inline double roundedSum(double a, double b) {
    if (double sum; doubleSumIsExtendedSum(a, b, sum)) return sum;
    return extendedSum(a, b);
}

// variable = a + b, added in extended precision and rounded on store. The
// variable's own addition gives the same result wherever the extended sum
// cannot land on a half-way point of the variable's precision (exact sums,
// and sums not close to such a point); everything else goes through the
// extended format.
inline void storeSum(double& variable, double a, double b, Step step) {
    const double sum = roundedSum(a, b);
    if (std::isinf(sum)) fail(FailureText::overflow, step);
    variable = sum;
}

// Two singles widen exactly to doubles, whose sum is exact unless their
// exponents lie far apart; an exact sum is the extended one too, and its
// rounding to single on store is then the double's own conversion (nearest,
// ties to even). Whether it is exact is the error of the double sum, as above.
inline void storeSum(float& variable, float a, float b, Step step) {
    const auto wideA = static_cast<double>(a);
    const auto wideB = static_cast<double>(b);
    const double sum = wideA + wideB;
    const double bPart = sum - wideA;
    if ((wideA - (sum - bPart)) + (wideB - bPart) != 0) return storeSumInFull(variable, a, b, step);
    const auto rounded = static_cast<float>(sum);
    if (std::isinf(rounded)) fail(FailureText::overflow, step);
    variable = rounded;
}

// a / b divided in extended precision and rounded to double. The quotient of
// finite doubles with b ≠ 0 in this program never leaves the double range.
double roundedQuotient(double a, double b);

// (a + b) / 2 in extended precision, rounded to double once.
double meanOfTwo(double a, double b);

}  // namespace talwnd
