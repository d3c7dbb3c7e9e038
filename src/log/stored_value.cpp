#include "log/stored_value.h"

#include <cmath>

namespace talwnd {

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

}  // namespace talwnd
