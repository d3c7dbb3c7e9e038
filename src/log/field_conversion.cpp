#include "log/field_conversion.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <cstddef>

#include "base/extended.h"
#include "base/power_of_ten.h"

namespace talwnd {
namespace {

constexpr int significantDigitsUsed = 18;
constexpr std::int64_t exponentLimit = 32767;
constexpr std::int64_t lowestScale = -346;
constexpr std::int64_t highestScale = 314;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

struct Cursor {
    std::string_view text;
    std::size_t at = 0;

    // The next character that is not ignored, or 0 at the end.
    char peek() {
        while (at < text.size() && isBlank(text[at])) ++at;
        return at < text.size() ? text[at] : '\0';
    }
    // The character at the cursor itself, blanks included, or 0 at the end.
    char here() const { return at < text.size() ? text[at] : '\0'; }
};

// What a number looked like, for the check of the type mark after it.
struct NumberShape {
    bool anyDigit = false;
    bool wholeForm = true;  // no point and no exponent letter
};

// Whether the mark after a number (the first non-blank character) lets the
// number stand: "%" needs a 16-bit whole number, "&" a 32-bit one.
bool markAllows(char mark, NumberShape shape, double value) {
    const bool whole = shape.anyDigit && shape.wholeForm;
    if (mark == '%') return whole && value >= -32768.0 && value <= 32767.0;
    if (mark == '&') return whole && value >= -2147483648.0 && value <= 2147483647.0;
    return true;
}

FieldNumber withMark(Cursor& cursor, NumberShape shape, double value) {
    if (!markAllows(cursor.peek(), shape, value)) return {0, FieldError::typeMismatch};
    return {value, FieldError::none};
}

int digitValue(char c, int base) {
    int value = 99;
    if (isDigit(c)) value = c - '0';
    else if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
    return value < base ? value : -1;
}

// "&H1F", "&O17", "&17": no blanks inside; 16-bit values are signed 16-bit
// numbers, larger ones signed 32-bit numbers.
FieldNumber convertRadixNumber(Cursor& cursor) {
    ++cursor.at;  // "&"
    int base = 8;
    const char letter = cursor.here();
    if (letter == 'H' || letter == 'h') {
        base = 16;
        ++cursor.at;
    } else if (letter == 'O' || letter == 'o') {
        ++cursor.at;
    }
    std::uint64_t magnitude = 0;
    NumberShape shape;
    for (int digit; (digit = digitValue(cursor.here(), base)) >= 0; ++cursor.at) {
        magnitude = magnitude * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
        if (magnitude > 0xFFFF'FFFF) return {0, FieldError::overflow};
        shape.anyDigit = true;
    }
    const double value =
        magnitude <= 0xFFFF
            ? static_cast<double>(static_cast<std::int16_t>(static_cast<std::uint16_t>(magnitude)))
            : static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(magnitude)));
    return withMark(cursor, shape, value);
}

FieldNumber convertDecimalNumber(Cursor& cursor) {
    bool negative = false;
    if (const char sign = cursor.peek(); sign == '+' || sign == '-') {
        negative = sign == '-';
        ++cursor.at;
    }
    NumberShape shape;
    bool afterPoint = false;
    std::uint64_t mantissa = 0;        // the first 18 significant digits
    std::int64_t significantDigits = 0;
    std::int64_t digitsBeforePoint = 0;  // from the first significant one on
    std::int64_t zerosAfterPoint = 0;    // between the point and the first significant digit
    for (char c; (c = cursor.peek()) != '\0'; ++cursor.at) {
        if (c == '.' && !afterPoint) {
            afterPoint = true;
            shape.wholeForm = false;
            continue;
        }
        if (!isDigit(c)) break;
        shape.anyDigit = true;
        if (c == '0' && significantDigits == 0) {
            if (afterPoint) ++zerosAfterPoint;
            continue;
        }
        if (++significantDigits <= significantDigitsUsed)
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
        if (!afterPoint) ++digitsBeforePoint;
    }
    std::int64_t exponent = 0;
    if (const char letter = cursor.peek();
        letter == 'E' || letter == 'e' || letter == 'D' || letter == 'd') {
        shape.wholeForm = false;
        ++cursor.at;
        bool exponentNegative = false;
        if (const char sign = cursor.peek(); sign == '+' || sign == '-') {
            exponentNegative = sign == '-';
            ++cursor.at;
        }
        for (char c; isDigit(c = cursor.peek()); ++cursor.at)
            exponent = std::min(exponent * 10 + (c - '0'), exponentLimit);
        if (exponentNegative) exponent = -exponent;
    }
    if (significantDigits == 0) return withMark(cursor, shape, 0.0);

    for (std::int64_t filled = std::min<std::int64_t>(significantDigits, significantDigitsUsed);
         filled < significantDigitsUsed; ++filled)
        mantissa *= 10;
    const std::int64_t scale =
        std::clamp(exponent + digitsBeforePoint - significantDigitsUsed - zerosAfterPoint,
                   lowestScale, highestScale);
    const Extended scaled =
        scaleByPowerOfTen(fromInteger(static_cast<std::int64_t>(mantissa)), static_cast<int>(scale));
    double value = toDouble(scaled);
    if (std::isinf(value)) return {0, FieldError::overflow};
    if (negative && value != 0) value = -value;
    return withMark(cursor, shape, value);
}

// The texts of nearly every field of a log: spaces, then up to seven digits,
// or up to six with a point and at most four decimals. For every one of them
// the table scaling gives the nearest double (the tests check them all), and
// so does one correctly rounded division of two exact doubles.
constexpr double exactPowers[] = {1, 10, 100, 1000, 10000};

// Bytes of a word, the first character lowest.
constexpr std::uint64_t everyByte(std::uint8_t byte) { return 0x0101010101010101u * byte; }
constexpr std::uint64_t sevenHighBits = 0x0080808080808080u;

// The high bit of each byte of `word` that is 0.
constexpr std::uint64_t zeroBytes(std::uint64_t word) {
    return ~(((word & everyByte(0x7F)) + everyByte(0x7F)) | word) & everyByte(0x80);
}

// The high bit of each byte that is not a digit.
constexpr std::uint64_t nonDigitBytes(std::uint64_t word) {
    const std::uint64_t offset = word ^ everyByte('0');  // 0 to 9 for a digit
    return (((offset & everyByte(0x7F)) + everyByte(0x76)) | offset) & everyByte(0x80);
}

// Eight digit characters, the first the most significant, as a number.
constexpr std::uint32_t eightDigits(std::uint64_t word) {
    word -= everyByte('0');
    word = (word * 10 + (word >> 8)) & 0x00FF00FF00FF00FFu;
    word = (word * 100 + (word >> 16)) & 0x0000FFFF0000FFFFu;
    return static_cast<std::uint32_t>(word * 10000 + (word >> 32));
}

// The seven characters as a word, the first lowest.
std::uint64_t sevenCharacterWord(const char* text) {
    if constexpr (std::endian::native == std::endian::little) {
        std::uint32_t front;
        std::uint32_t back;
        std::memcpy(&front, text, 4);
        std::memcpy(&back, text + 3, 4);  // overlaps the fourth character
        return front | std::uint64_t{back} << 24;
    }
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < 7; ++i) word |= std::uint64_t{static_cast<unsigned char>(text[i])} << (8 * i);
    return word;
}

}  // namespace

bool plainSevenCharacters(const char* text, PlainNumber& number) {
    std::uint64_t word = sevenCharacterWord(text);
    const std::uint64_t spaces = zeroBytes(word ^ everyByte(' ')) & sevenHighBits;
    const std::uint64_t points = zeroBytes(word ^ everyByte('.')) & sevenHighBits;
    // Only spaces in front, then digits with at most one point among them.
    const std::uint64_t spaceRun = (spaces >> 7) * 0xFF;
    if ((nonDigitBytes(word) & sevenHighBits) != (spaces | points) || (points & (points - 1)) != 0 ||
        (spaceRun & (spaceRun + 1)) != 0)
        return false;
    const int leadingSpaces = std::countr_zero(spaceRun + 1) / 8;
    const int digitCount = 7 - leadingSpaces - (points != 0 ? 1 : 0);
    word |= spaces >> 3;  // a leading space reads as a leading zero
    int decimals = 0;
    if (points != 0) {
        const int point = std::countr_zero(points) / 8;
        decimals = 6 - point;
        const std::uint64_t below = (std::uint64_t{1} << (8 * point)) - 1;
        word = (word & below) | ((word >> 8) & ~below);
        word = (word << 16) | everyByte('0') >> 48;  // six digits behind two zeros
    } else {
        word = (word << 8) | '0';
    }
    if (digitCount == 0 || decimals > 4) return false;
    number = {eightDigits(word), decimals};
    return true;
}

bool plainTwoCharacters(const char* text, std::uint32_t& number) {
    const int first = text[0] - '0';
    const int second = text[1] - '0';
    if (second < 0 || second > 9) return false;
    if (text[0] == ' ') number = static_cast<std::uint32_t>(second);
    else if (first >= 0 && first <= 9) number = static_cast<std::uint32_t>(first * 10 + second);
    else return false;
    return true;
}

double plainValue(PlainNumber number) {
    const auto digits = static_cast<double>(number.digits);
    return number.decimals == 0 ? digits : digits / exactPowers[number.decimals];
}

namespace {

bool convertPlainShortText(std::string_view text, double& value) {
    if (PlainNumber number; text.size() == 7) {
        if (!plainSevenCharacters(text.data(), number)) return false;
        value = plainValue(number);
        return true;
    }
    if (std::uint32_t number; text.size() == 2) {
        if (!plainTwoCharacters(text.data(), number)) return false;
        value = number;
        return true;
    }
    const char* at = text.data();
    const char* const end = at + text.size();
    while (at != end && *at == ' ') ++at;
    std::uint32_t digits = 0;  // wraps harmlessly for texts refused below
    const char* const first = at;
    for (; at != end && isDigit(*at); ++at) digits = digits * 10 + static_cast<std::uint32_t>(*at - '0');
    const auto wholeDigits = at - first;
    std::ptrdiff_t decimals = 0;
    if (at != end) {
        if (*at++ != '.') return false;
        const char* const point = at;
        for (; at != end && isDigit(*at); ++at) digits = digits * 10 + static_cast<std::uint32_t>(*at - '0');
        if (at != end) return false;
        decimals = at - point;
    }
    const auto digitCount = wholeDigits + decimals;
    if (digitCount == 0 || digitCount > 7 || decimals > 4 || (decimals > 0 && digitCount > 6)) return false;
    value = decimals == 0 ? static_cast<double>(digits) : static_cast<double>(digits) / exactPowers[decimals];
    return true;
}

}  // namespace

FieldNumber convertField(std::string_view text) {
    if (double value; convertPlainShortText(text, value)) return {value, FieldError::none};
    return convertFieldInFull(text);
}

FieldNumber convertFieldInFull(std::string_view text) {
    Cursor cursor{text};
    while (cursor.at < text.size() &&
           (text[cursor.at] == ' ' || text[cursor.at] == '\t' || text[cursor.at] == '\n'))
        ++cursor.at;
    if (cursor.here() == '&') return convertRadixNumber(cursor);
    return convertDecimalNumber(cursor);
}

}  // namespace talwnd
