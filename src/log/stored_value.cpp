#include "log/stored_value.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace talwnd {
namespace {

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

}  // namespace

double extendedSum(double a, double b) { return toDouble(add(fromDouble(a), fromDouble(b))); }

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

void storeSumInFull(float& variable, float a, float b, Step step) {
    store(variable, add(fromSingle(a), fromSingle(b)), step);
}

}  // namespace talwnd
