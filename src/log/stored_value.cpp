#include "log/stored_value.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace talwnd {
namespace {

template <class Value>
bool smallWholeNumber(Value value, Value limit) {
    return value > -limit && value < limit &&
           value == static_cast<Value>(static_cast<std::int64_t>(value));
}

// Half a unit in the last place of a normal double that is not a power of
// two; 0 where the quick check of a sum does not hold (powers of two, where
// the unit changes, and values near the ends of the range).
double halfUnitInTheLastPlace(double value) {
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
bool doubleSumIsExtendedSum(double a, double b, double& sum) {
    sum = a + b;
    const double bPart = sum - a;
    const double error = (a - (sum - bPart)) + (b - bPart);
    if (error == 0) return true;
    const double half = halfUnitInTheLastPlace(sum);
    return std::fabs(error) < half - half / 1024;
}

// x as the sum of two doubles of at most 26 significant bits each.
void split(double x, double& high, double& low) {
    const double spread = 134217729.0 * x;  // 2^27 + 1
    high = spread - (spread - x);
    low = x - high;
}

// Like a sum, the extended quotient differs from the double one only when it
// lands on a half-way point between two doubles. The remainder
// r = a − q·b of the double quotient q is exact (q·b is split into two
// doubles), and r / b is how far the exact quotient lies from q: while |r|
// stays clear of half a unit of q times |b| by more than the extended
// format's own half unit, the extended quotient cannot land on a half-way
// point. Magnitudes are kept far from the ends of the range so that nothing
// here overflows or underflows.
bool doubleQuotientIsExtendedQuotient(double a, double b, double& quotient) {
    quotient = a / b;
    const double half = halfUnitInTheLastPlace(quotient);
    const double magnitudes[] = {std::fabs(a), std::fabs(b)};
    for (double magnitude : magnitudes)
        if (!(magnitude > 0x1p-400 && magnitude < 0x1p400)) return false;
    if (half == 0) return false;
    const double product = quotient * b;
    double qHigh, qLow, bHigh, bLow;
    split(quotient, qHigh, qLow);
    split(b, bHigh, bLow);
    const double productError = ((qHigh * bHigh - product) + qHigh * bLow + qLow * bHigh) + qLow * bLow;
    const double remainder = (a - product) - productError;
    const double limit = std::fabs(b) * half;
    return std::fabs(remainder) < limit - limit / 1024;
}

// Kept out of line, so that the quick check stays small enough to be
// inlined where sums are stored for every transfer.
[[gnu::noinline]] double extendedSum(double a, double b) { return toDouble(add(fromDouble(a), fromDouble(b))); }

}  // namespace

double roundedSum(double a, double b) {
    if (double sum; doubleSumIsExtendedSum(a, b, sum)) return sum;
    return extendedSum(a, b);
}

double roundedQuotient(double a, double b) {
    if (double quotient; doubleQuotientIsExtendedQuotient(a, b, quotient)) return quotient;
    return toDouble(divide(fromDouble(a), fromDouble(b)));
}

// Halving is exact in the extended format, and in a double clear of the
// subnormal range, so only the sum needs the check.
double meanOfTwo(double a, double b) {
    if (double sum; doubleSumIsExtendedSum(a, b, sum) && std::isfinite(sum) && halfUnitInTheLastPlace(sum) != 0)
        return sum * 0.5;
    return toDouble(divide(add(fromDouble(a), fromDouble(b)), fromInteger(2)));
}

void store(double& variable, Extended value, Step step) {
    const double rounded = toDouble(value);
    if (std::isinf(rounded)) fail(FailureText::overflow, step);
    variable = rounded;
}

void store(float& variable, Extended value, Step step) {
    const float rounded = toSingle(value);
    if (std::isinf(rounded)) fail(FailureText::overflow, step);
    variable = rounded;
}

void store(float& variable, double value, Step step) {
    const auto rounded = static_cast<float>(value);  // the IEEE rounding, nearest, ties to even
    if (std::isinf(rounded)) fail(FailureText::overflow, step);
    variable = rounded;
}

std::int32_t storeInteger(double value, Step step) {
    if (smallWholeNumber(value, 2147483648.0)) return static_cast<std::int32_t>(value);
    const auto rounded = toInt32(fromDouble(value));
    if (!rounded) fail(FailureText::overflow, step);
    return *rounded;
}

void storeSum(double& variable, double a, double b, Step step) {
    const double sum = roundedSum(a, b);
    if (std::isinf(sum)) fail(FailureText::overflow, step);
    variable = sum;
}

// Both operands below 2^23, so the exact sum stays below 2^24.
void storeSum(float& variable, float a, float b, Step step) {
    if (smallWholeNumber(a, 8388608.0f) && smallWholeNumber(b, 8388608.0f)) {
        variable = a + b;
        return;
    }
    store(variable, add(fromSingle(a), fromSingle(b)), step);
}

}  // namespace talwnd
