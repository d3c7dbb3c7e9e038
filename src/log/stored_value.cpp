#include "log/stored_value.h"

#include <cmath>
#include <cstdint>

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

namespace {

template <class Value>
bool smallWholeNumber(Value value, Value limit) {
    return value > -limit && value < limit &&
           value == static_cast<Value>(static_cast<std::int64_t>(value));
}

// Both halves of the sum's limit, so the exact sum stays below it.
template <class Value>
void storeSumOf(Value& variable, Value a, Value b, Value limit, Step step) {
    if (smallWholeNumber(a, limit / 2) && smallWholeNumber(b, limit / 2)) {
        variable = a + b;
        return;
    }
    store(variable, add(extendedOf(a), extendedOf(b)), step);
}

}  // namespace

void storeSum(double& variable, double a, double b, Step step) {
    storeSumOf(variable, a, b, 9007199254740992.0, step);
}

void storeSum(float& variable, float a, float b, Step step) { storeSumOf(variable, a, b, 16777216.0f, step); }

}  // namespace talwnd
