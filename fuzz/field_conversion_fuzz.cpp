// The conversion of a log field's text on arbitrary texts: the input itself,
// and a plain decimal text of up to seven characters made from its bytes.
// Every result is a finite double without a minus sign on zero; a plain
// decimal text with at most four decimals gives the double nearest to its
// value, which is what strtod gives.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "check.h"
#include "log/field_conversion.h"

namespace talwnd::fuzz {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Spaces, an optional sign, digits with at most one point and at most four
// digits after it, spaces; at least one digit, at most seven characters.
bool isPlainDecimal(std::string_view text) {
    if (text.size() > 7) return false;
    std::size_t at = 0;
    while (at < text.size() && text[at] == ' ') ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    int digits = 0;
    int decimals = -1;  // -1 before the point
    for (; at < text.size() && (isDigit(text[at]) || text[at] == '.'); ++at) {
        if (text[at] == '.') {
            if (decimals >= 0) return false;
            decimals = 0;
            continue;
        }
        ++digits;
        if (decimals >= 0) ++decimals;
    }
    while (at < text.size() && text[at] == ' ') ++at;
    return at == text.size() && digits > 0 && decimals <= 4;
}

// The front of the text from the first byte, digits and points from the
// next six.
std::string plainCandidate(const std::uint8_t* data, std::size_t size) {
    static constexpr std::string_view fronts[] = {"", " ", "-", "+", " -", "  "};
    static constexpr std::string_view body = "0123456789.";
    std::string text(size > 0 ? fronts[data[0] % std::size(fronts)] : "");
    for (std::size_t i = 1; i < size && text.size() < 7; ++i) text += body[data[i] % body.size()];
    return text;
}

void checkConversion(std::string_view text) {
    const FieldNumber number = convertField(text);
    require(std::isfinite(number.value), "the value is a finite double");
    require(number.value != 0 || !std::signbit(number.value), "zero has no minus sign");
    if (!isPlainDecimal(text)) return;
    const std::string terminated(text);
    require(number.error == FieldError::none, "a plain decimal text converts");
    require(number.value == std::strtod(terminated.c_str(), nullptr),
            "a short plain decimal text gives the double nearest to it");
}

}  // namespace
}  // namespace talwnd::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    talwnd::fuzz::checkConversion({reinterpret_cast<const char*>(data), size});
    talwnd::fuzz::checkConversion(talwnd::fuzz::plainCandidate(data, size));
    return 0;
}
