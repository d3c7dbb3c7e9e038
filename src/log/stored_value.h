#pragma once
// Storing an extended result into a double or single variable, with the
// overflow fault unmasked: a magnitude beyond the variable's range ends the
// run with "Overflow".

#include "app/failure.h"
#include "log/extended.h"

namespace talwnd {

void store(double& variable, Extended value, Step step);
void store(float& variable, Extended value, Step step);

// The exact extended value of a variable of either precision.
inline Extended extendedOf(double value) { return fromDouble(value); }
inline Extended extendedOf(float value) { return fromSingle(value); }

}  // namespace talwnd
