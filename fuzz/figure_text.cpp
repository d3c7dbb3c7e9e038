/*
 * Parses figure texts strictly back into a sign, digits and a power of ten, so that a caller can
 * compare them exactly. The digits are gathered as characters, without point or commas, and handed
 * to normalized with the exponent of the last one. A departure from the layout gives an empty
 * optional. Padded texts lose their padding and then go through the reader for unpadded ones;
 * field texts go to the full or the exponent reader, depending on a leading % and the letter.
 */
#include "figure_text.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace talwnd::fuzz {
namespace {

// True for an empty text too, so callers that need a digit test for that themselves.
bool allDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int digitsValue(std::string_view digits) {
    int value = 0;
    for (const char c : digits) value = value * 10 + (c - '0');
    return value;
}

// "+" or "-" and two digits, or three digits for 100 and more.
std::optional<int> readExponent(std::string_view text, bool signedExponent) {
    // Number texts allow a minus here, field texts do not.
    if (text.empty() || (text[0] != '+' && !(signedExponent && text[0] == '-'))) return std::nullopt;
    const std::string_view digits = text.substr(1);
    if ((digits.size() != 2 && digits.size() != 3) || !allDigits(digits)) return std::nullopt;
    // Keeps one spelling per exponent: +05 reads as 5, +005 is refused.
    if (digits.size() == 3 && digits[0] == '0') return std::nullopt;
    const int value = digitsValue(digits);
    return text[0] == '-' ? -value : value;
}

// "-" for a negative value, the integer digits ("0" alone below 1), grouped
// by thousands with "," when the format groups, and "." with exactly the
// format's decimals.
std::optional<Decimal> readFullNumber(std::string_view text, NumericFieldFormat format) {
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) text.remove_prefix(1);
    const auto decimals = static_cast<std::size_t>(format.decimals);
    std::string_view whole = text;
    std::string_view fraction;
    if (decimals > 0) {
        // The point is located from the end: in 1,234.56 with two decimals it must be at 8 - 2 - 1
        // = 5. The size test comes first because the unsigned subtraction would wrap on a shorter
        // text.
        if (text.size() < decimals + 1 || text[text.size() - decimals - 1] != '.') return std::nullopt;
        whole = text.substr(0, text.size() - decimals - 1);
        fraction = text.substr(text.size() - decimals);
        if (!allDigits(fraction)) return std::nullopt;
    }
    std::string digits;
    if (format.grouping) {
        // Groups of three from the units digit on, the first of one to three.
        for (std::size_t end = whole.size();;) {
            // For 1,234 the first pass takes 234 from position 2 and the second takes 1 from
            // position 0, which ends the loop.
            const std::size_t start = end >= 3 ? end - 3 : 0;
            const std::string_view group = whole.substr(start, end - start);
            if (!allDigits(group)) return std::nullopt;
            digits.insert(0, group);
            if (start == 0) break;
            // A start of 1 means that the comma would have no digit in front of it, as in ,234.
            if (whole[start - 1] != ',' || start == 1) return std::nullopt;
            end = start - 1;
        }
    } else {
        if (!allDigits(whole)) return std::nullopt;
        digits = whole;
    }
    // A lone 0 may stand before the point, so 0.50 passes on 050 with exponent -2, while 00.50 and
    // .50 are refused.
    if (digits.empty() || (digits.size() > 1 && digits[0] == '0')) return std::nullopt;
    return normalized(negative, digits + std::string(fraction), -format.decimals);
}

// Expects the text after the %. With 3 integer positions and 2 decimals, " 12.34E+05" has a
// mantissa of 2 + 1 + 2 characters and gives the digits 1234 with exponent 5 - 2 = 3.
std::optional<Decimal> readExponentForm(std::string_view text, NumericFieldFormat format, char letter) {
    if (text.empty() || (text[0] != ' ' && text[0] != '-')) return std::nullopt;
    const bool negative = text[0] == '-';
    text.remove_prefix(1);
    const auto mantissaDigits = static_cast<std::size_t>(format.integerPositions - 1);
    const auto decimals = static_cast<std::size_t>(format.decimals);
    const std::size_t mantissaLength = mantissaDigits + (decimals > 0 ? 1 + decimals : 0);
    // The mantissa has a fixed length, so the letter has just one possible place; the size test
    // keeps that index inside the text.
    if (text.size() <= mantissaLength || text[mantissaLength] != letter) return std::nullopt;
    std::string digits(text.substr(0, mantissaDigits));
    if (decimals > 0) {
        if (text[mantissaDigits] != '.') return std::nullopt;
        digits += text.substr(mantissaDigits + 1, decimals);
    }
    if (!allDigits(digits) || digits[0] == '0') return std::nullopt;
    const std::optional<int> exponent = readExponent(text.substr(mantissaLength + 1), false);
    if (!exponent) return std::nullopt;
    return normalized(negative, digits, *exponent - format.decimals);
}

}  // namespace

std::optional<Decimal> readNumberText(std::string_view text, int precision, char letter) {
    if (text.empty() || (text[0] != ' ' && text[0] != '-')) return std::nullopt;
    const bool negative = text[0] == '-';
    std::string_view body = text.substr(1);
    // Zero is settled here because the leading-zero tests below would refuse it. It has no
    // negative form.
    if (body == "0") return negative ? std::nullopt : std::optional<Decimal>(Decimal{});

    std::optional<int> exponent;
    // An integer text has no exponent to look for, so a letter in it fails the digit test instead.
    if (const std::size_t at = letter == '\0' ? body.npos : body.find(letter); at != body.npos) {
        exponent = readExponent(body.substr(at + 1), true);
        if (!exponent) return std::nullopt;
        body = body.substr(0, at);
    }
    const std::size_t point = body.find('.');
    const std::string_view whole = body.substr(0, point);
    const std::string_view fraction = point == body.npos ? std::string_view() : body.substr(point + 1);
    if (!allDigits(whole) || !allDigits(fraction)) return std::nullopt;
    if (point != body.npos && (letter == '\0' || fraction.empty() || fraction.back() == '0'))
        return std::nullopt;
    // With an exponent, exactly one nonzero digit stands before the point. Without one, .5 may
    // have none, but 0.5 and 012 are refused.
    if (exponent ? whole.size() != 1 || whole[0] == '0'
                 : (point == body.npos && whole.empty()) || (!whole.empty() && whole[0] == '0'))
        return std::nullopt;

    Decimal value = normalized(negative, std::string(whole) + std::string(fraction),
                               exponent.value_or(0) - static_cast<int>(fraction.size()));
    const int count = static_cast<int>(value.digits.size());
    if (count > precision) return std::nullopt;
    // With precision 7, 1.25E+10 is 125 with exponent 8, which is above 7, so the plain form does
    // not fit.
    const bool plainFits = std::abs(value.exponent) <= precision && count + value.exponent <= precision;
    // Refuses both mismatches: an exponent on a value that fits the plain form, and a plain text
    // for one that does not.
    if (letter != '\0' && plainFits == exponent.has_value()) return std::nullopt;
    return value;
}

std::optional<Decimal> readPaddedNumberText(std::string_view text, std::size_t width, int precision,
                                            char letter) {
    std::size_t start = text.find_first_not_of(' ');
    if (start == text.npos) return std::nullopt;
    if (text[start] != '-') {
        if (start == 0) return std::nullopt;
        --start;  // the sign position of a value that is not negative
    }
    // The width is a minimum: a longer number may exceed it, but then without padding. "     12"
    // with width 7 passes, since its 3 characters with the sign position are fewer than 7.
    if (text.size() != std::max(width, text.size() - start)) return std::nullopt;
    return readNumberText(text.substr(start), precision, letter);
}

std::optional<FieldReading> readFieldText(std::string_view text, NumericFieldFormat format, char letter) {
    // The point takes a position only when there are decimals: 6 and 2 give 6 + 1 + 2 = 9.
    const auto normalWidth =
        static_cast<std::size_t>(format.integerPositions + (format.decimals > 0 ? 1 + format.decimals : 0));
    if (text.empty()) return std::nullopt;
    if (text[0] != '%') {
        const std::size_t start = text.find_first_not_of(' ');
        if (text.size() != normalWidth || start == text.npos) return std::nullopt;
        const std::optional<Decimal> value = readFullNumber(text.substr(start), format);
        if (!value) return std::nullopt;
        return FieldReading{FieldForm::fitting, *value};
    }
    text.remove_prefix(1);
    if (text.find(letter) == text.npos) {
        const std::optional<Decimal> value = readFullNumber(text, format);
        if (!value) return std::nullopt;
        return FieldReading{FieldForm::full, *value};
    }
    const std::optional<Decimal> value = readExponentForm(text, format, letter);
    if (!value) return std::nullopt;
    return FieldReading{FieldForm::exponent, *value};
}

}  // namespace talwnd::fuzz
