#pragma once
// Storing an extended result into a double or single variable, with the
// overflow fault unmasked: a magnitude beyond the variable's range ends the
// run with "Overflow".

#include "app/failure.h"
#include "log/extended.h"

namespace talwnd {

void store(double& variable, Extended value, Step step);
void store(float& variable, Extended value, Step step);

// variable = a + b, added in extended precision and rounded on store. Whole
// numbers whose sum stays below 2^24 (single) or 2^53 (double) in magnitude
// add exactly in every precision, so they take the variable's own addition;
// everything else goes through the extended format.
void storeSum(double& variable, double a, double b, Step step);
void storeSum(float& variable, float a, float b, Step step);

// The exact extended value of a variable of either precision.
inline Extended extendedOf(double value) { return fromDouble(value); }
inline Extended extendedOf(float value) { return fromSingle(value); }

}  // namespace talwnd
