/*
 * Builds the JSON text by appending to one string, piece by piece. The summary walks the figure
 * table once, opening and closing a group's object as the group name changes, and writes each
 * figure's value from the totals beside its text from the report texts; a failure gets a small
 * object of its own.
 */
#include "report/json_summary.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <type_traits>

#include "report/summary_figures.h"
#include "text/shortest_double.h"

namespace talwnd {
namespace {

void appendString(std::string& json, std::string_view text) {
    json += '"';
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            // Bytes from 80h up pass unchanged, so the text must already be ASCII for the output
            // to be so.
            json += '\\';
            json += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
            json += escape;
        } else {
            json += c;
        }
    }
    json += '"';
}

template <class Number>
void appendNumber(std::string& json, Number number) {
    char digits[32];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, number);
    json.append(digits, end.ptr);
}

// The figure's value in its own type; a single widens to double exactly.
template <FigureValue shown>
void appendValue(std::string& json, double value) {
    using Type = FigureType<shown>;
    // Cast back to its own type, an integer is written without a fraction or exponent. JSON has no
    // notation for infinity or NaN, hence the null.
    if constexpr (std::is_integral_v<Type>) appendNumber(json, static_cast<Type>(value));
    else if (std::isfinite(value)) json += shortestDoubleText(value).view();
    else json += "null";
}

}  // namespace

std::string jsonSummary(const TransferTotals& totals, const ReportTexts& texts, std::string_view date) {
    std::string json = "{\"date\": ";
    appendString(json, date);
    std::string_view group;
    forEachFigureRow([&]<std::size_t i>() {
        constexpr Figure figure = figureRows[i];
        // A group's rows must stand together in the table, or its name would be opened twice. The
        // empty name at the start makes the first row open a group with none to close.
        if (figure.group != group) {
            if (!group.empty()) json += '}';
            group = figure.group;
            json += ", ";
            appendString(json, group);
            json += ": {";
        } else {
            json += ", ";
        }
        appendString(json, figure.name);
        json += ": {\"value\": ";
        appendValue<figure.value>(json, figureValue<figure.value>(totals));
        json += ", \"text\": ";
        appendString(json, reportTextOf(texts, i));
        json += '}';
    });
    // The last group has no following row to close it, so it is closed here.
    json += "}, \"failure\": null}\n";
    return json;
}

std::string jsonFailure(std::string_view text, std::string_view location) {
    std::string json = "{\"failure\": {\"text\": ";
    appendString(json, text);
    json += ", \"location\": ";
    appendString(json, location);
    json += "}}\n";
    return json;
}

}  // namespace talwnd
