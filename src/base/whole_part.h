#pragma once
// The whole part of a double, made of a conversion to a 64-bit integer and
// back. The library's std::trunc and std::floor are calls into libm on a
// processor without SSE4.1, and the program needs libm for nothing else:
// loading it would be a good part of a short run's time.

#include <cmath>
#include <cstdint>

namespace talwnd {

// Exactly std::trunc(x), for every double: below 2^52 in magnitude through
// an integer, with x's sign kept (the whole part of -0.5 is -0); from 2^52
// on, and for infinities and NaN, x itself, which is whole already.
inline double truncated(double x) {
    if (!(std::fabs(x) < 0x1p52)) return x;
    return std::copysign(static_cast<double>(static_cast<std::int64_t>(x)), x);
}

// Exactly std::floor(x), for every double.
inline double floored(double x) {
    const double whole = truncated(x);
    return whole > x ? whole - 1 : whole;
}

}  // namespace talwnd
