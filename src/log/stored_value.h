#pragma once
// Storing an extended result into a double, single or 32-bit integer
// variable, with the overflow and invalid-operation faults unmasked: a value
// beyond the variable's range ends the run with "Overflow".

#include <cstdint>

#include "app/failure.h"
#include "log/extended.h"

namespace talwnd {

void store(double& variable, Extended value, Step step);
void store(float& variable, Extended value, Step step);

// A double rounded to single precision (nearest, ties to even) on store.
void store(float& variable, double value, Step step);

// A double rounded to a whole number, nearest, ties to even.
std::int32_t storeInteger(double value, Step step);

// variable = a + b, added in extended precision and rounded on store. The
// variable's own addition gives the same result wherever the extended sum
// cannot land on a half-way point of the variable's precision (exact sums,
// and sums not close to such a point); everything else goes through the
// extended format.
void storeSum(double& variable, double a, double b, Step step);
void storeSum(float& variable, float a, float b, Step step);

// a + b added in extended precision and rounded to double, for figures that
// are not stored; an infinity beyond the range.
double roundedSum(double a, double b);

// a / b divided in extended precision and rounded to double. The quotient of
// finite doubles with b ≠ 0 in this program never leaves the double range.
double roundedQuotient(double a, double b);

// (a + b) / 2 in extended precision, rounded to double once.
double meanOfTwo(double a, double b);

}  // namespace talwnd
