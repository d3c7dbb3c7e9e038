/*
 * Does decimal arithmetic on digit strings, so no binary rounding error enters. Conversions end in
 * normalized, giving equal values of one sign a single form that the defaulted == can compare;
 * roundedAt relies on that form, and roundedTo only chooses its place.
 */
#include "decimal.h"

#include <algorithm>
#include <cstddef>

namespace talwnd::fuzz {

Decimal normalized(bool negative, std::string digits, int exponent) {
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    while (!digits.empty() && digits.back() == '0') {
        digits.pop_back();
        ++exponent;
    }
    if (digits.empty()) exponent = 0;
    return {negative, std::move(digits), exponent};
}

Decimal decimalOf(const DecimalForm& form) {
    std::string digits;
    for (std::size_t i = 0; i < form.digitCount; ++i) digits += static_cast<char>('0' + form.digits[i]);
    return normalized(form.negative, std::move(digits), form.exponent);
}

Decimal decimalOf(std::int64_t value) {
    const bool negative = value < 0;
    return normalized(negative, std::to_string(negative ? -value : value), 0);
}

Decimal roundedAt(const Decimal& value, int place) {
    const int count = static_cast<int>(value.digits.size());
    // How many leading digits are worth 10^place or more: 123.45 is "12345" with exponent -2, so
    // place 0 keeps 3.
    const int kept = value.exponent + count - place;
    if (value.digits.empty() || kept >= count) return value;
    // The first digit lies below the tenths of the unit, so the value is under half; with kept 0
    // that digit still decides.
    if (kept < 0) return {value.negative, "", 0};
    std::string digits = value.digits.substr(0, static_cast<std::size_t>(kept));
    if (value.digits[static_cast<std::size_t>(kept)] >= '5') {
        std::size_t at = digits.size();
        while (at > 0 && digits[at - 1] == '9') digits[--at] = '0';
        // The carry ran past the front, or nothing was kept: "99" becomes "100", and "" becomes
        // "1".
        if (at == 0) digits.insert(0, 1, '1');
        else ++digits[at - 1];
    }
    return normalized(value.negative, std::move(digits), place);
}

Decimal roundedTo(const Decimal& value, int m) {
    return roundedAt(value, value.exponent + static_cast<int>(value.digits.size()) - m);
}

int integerDigitCount(const Decimal& value) {
    if (value.digits.empty()) return 0;
    // For 0.05, exponent -2 plus one digit gives -1, hence the clamp.
    return std::max(0, value.exponent + static_cast<int>(value.digits.size()));
}

}  // namespace talwnd::fuzz
