#include "text/shortest_double.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace talwnd {
namespace {

// Seventeen significant digits read back to every double.
constexpr int mostDigits = 17;

// digits · 10^exponent, the digits `count` long.
struct DecimalCandidate {
    std::uint64_t digits = 0;
    int count = 0;
    int exponent = 0;
};

std::uint64_t tenToThe(int power) {
    std::uint64_t result = 1;
    for (int i = 0; i < power; ++i) result *= 10;
    return result;
}

double readBack(const DecimalCandidate& candidate) {
    char text[32];  // 17 digits, "e" and "-342" at most
    char* end = std::to_chars(text, text + mostDigits, candidate.digits).ptr;
    *end++ = 'e';
    end = std::to_chars(end, text + sizeof text - 1, candidate.exponent).ptr;
    *end = '\0';
    return std::strtod(text, nullptr);
}

// The `count` digits nearest the magnitude, as printf rounds them.
DecimalCandidate printfRounded(double magnitude, int count) {
    char text[32];  // "d.ddddddddddddddddde-324" at most
    std::snprintf(text, sizeof text, "%.*e", count - 1, magnitude);
    DecimalCandidate candidate{.count = count};
    const char* c = text;
    for (; *c != 'e'; ++c) {
        if (*c != '.') candidate.digits = candidate.digits * 10 + static_cast<unsigned>(*c - '0');
    }
    const bool negativeExponent = c[1] == '-';
    int firstDigitExponent = 0;
    for (c += 2; *c != '\0'; ++c) firstDigitExponent = firstDigitExponent * 10 + (*c - '0');
    if (negativeExponent) firstDigitExponent = -firstDigitExponent;
    candidate.exponent = firstDigitExponent - (count - 1);
    return candidate;
}

// The next candidate of the same length up or down, across a power of ten
// where the step reaches one.
DecimalCandidate stepped(DecimalCandidate candidate, bool up) {
    const std::uint64_t lowest = tenToThe(candidate.count - 1);
    if (up && ++candidate.digits == lowest * 10) {
        candidate.digits = lowest;
        ++candidate.exponent;
    } else if (!up && candidate.digits-- == lowest) {
        candidate.digits = lowest * 10 - 1;
        --candidate.exponent;
    }
    return candidate;
}

// The `count` digits nearest the magnitude, from its 17 nearest rounded
// again, which is the same except where those end in exactly a half: the
// half may be the first rounding's, and printf decides.
DecimalCandidate roundedTo(double magnitude, const DecimalCandidate& nearest, int count) {
    if (count == mostDigits) return nearest;
    const std::uint64_t unit = tenToThe(mostDigits - count);
    const std::uint64_t rest = nearest.digits % unit;
    if (rest == unit / 2) return printfRounded(magnitude, count);
    const DecimalCandidate truncated{
        .digits = nearest.digits / unit, .count = count, .exponent = nearest.exponent + (mostDigits - count)};
    return rest > unit / 2 ? stepped(truncated, true) : truncated;
}

// Whether some `count`-digit decimal reads back to the magnitude; the
// nearest such one in `found`. The correctly rounded one is the nearest of
// all; where it reads back to another double, only its neighbour on the
// magnitude's other side may not, the interval that reads back being half as
// wide below a power of two as above it.
bool nearestReadingBack(double magnitude, const DecimalCandidate& nearest, int count, DecimalCandidate& found) {
    const DecimalCandidate rounded = roundedTo(magnitude, nearest, count);
    const double roundedBack = readBack(rounded);
    if (roundedBack == magnitude) {
        found = rounded;
        return true;
    }
    const DecimalCandidate across = stepped(rounded, roundedBack < magnitude);
    if (readBack(across) != magnitude) return false;
    found = across;
    return true;
}

// A whole number below 2^53 reads back from its own digits, its trailing
// zeros dropped, and from no shorter decimal: its neighbours are at most 1
// away, and a decimal that is not whole needs a digit after the point. Most
// figures are counts, which so need no printf.
bool wholeBelowTwoTo53(double magnitude, DecimalCandidate& candidate) {
    if (!(magnitude < 0x1p53)) return false;
    const auto whole = static_cast<std::uint64_t>(magnitude);
    if (static_cast<double>(whole) != magnitude) return false;
    candidate = {.digits = whole, .count = 0, .exponent = 0};
    for (; candidate.digits % 10 == 0; candidate.digits /= 10) ++candidate.exponent;
    for (std::uint64_t rest = candidate.digits; rest != 0; rest /= 10) ++candidate.count;
    return true;
}

// Where a length reads back, every longer one does (add a zero), so the
// shortest is found by halving the lengths. Most averages need all 17
// digits: trying 16 first ends their search at once.
DecimalCandidate shortestReadingBack(double magnitude) {
    if (DecimalCandidate whole; wholeBelowTwoTo53(magnitude, whole)) return whole;
    const DecimalCandidate nearest = printfRounded(magnitude, mostDigits);
    DecimalCandidate shortest = nearest;
    int tooShort = 0;
    int longEnough = mostDigits;
    while (longEnough - tooShort > 1) {
        const int count = longEnough == mostDigits ? mostDigits - 1 : (tooShort + longEnough) / 2;
        if (nearestReadingBack(magnitude, nearest, count, shortest)) {
            longEnough = count;
        } else {
            tooShort = count;
        }
    }
    return shortest;
}

void appendExponent(ShortText& text, int exponent) {
    text.append(exponent < 0 ? "e-" : "e+");
    const int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude < 10) text.append('0');
    char digits[4];
    text.append({digits, std::to_chars(digits, digits + sizeof digits, magnitude).ptr});
}

}  // namespace

ShortText shortestDoubleText(double value) {
    ShortText text;
    const bool negative = std::signbit(value);
    if (negative) text.append('-');
    const double magnitude = negative ? -value : value;
    if (magnitude == 0) {
        text.append('0');
        return text;
    }
    // The shortest length has no trailing zero, else one digit fewer would
    // read back too.
    const DecimalCandidate shortest = shortestReadingBack(magnitude);
    char digits[mostDigits];
    const std::string_view digitText{digits, std::to_chars(digits, digits + sizeof digits, shortest.digits).ptr};
    const int count = shortest.count;
    const int firstExponent = shortest.exponent + count - 1;
    const int scientificLength = count + (count > 1 ? 1 : 0) + (firstExponent <= -100 || firstExponent >= 100 ? 5 : 4);
    const int fixedLength = firstExponent >= count - 1 ? firstExponent + 1
                            : firstExponent >= 0   ? count + 1
                                                   : count + 1 - firstExponent;
    if (fixedLength > scientificLength) {
        text.append(digitText[0]);
        if (count > 1) {
            text.append('.');
            text.append(digitText.substr(1));
        }
        appendExponent(text, firstExponent);
    } else if (firstExponent >= count - 1) {
        // A whole number in fixed form shows its exact digits, not the
        // shortest ones followed by zeros.
        char whole[32];
        if (magnitude < 0x1p64) {
            text.append({whole, std::to_chars(whole, whole + sizeof whole, static_cast<std::uint64_t>(magnitude)).ptr});
        } else {
            const int length = std::snprintf(whole, sizeof whole, "%.0f", magnitude);
            text.append({whole, static_cast<std::size_t>(length)});
        }
    } else if (firstExponent >= 0) {
        const auto wholeDigits = static_cast<std::size_t>(firstExponent + 1);
        text.append(digitText.substr(0, wholeDigits));
        text.append('.');
        text.append(digitText.substr(wholeDigits));
    } else {
        text.append("0.");
        for (int i = -1; i > firstExponent; --i) text.append('0');
        text.append(digitText);
    }
    return text;
}

}  // namespace talwnd
