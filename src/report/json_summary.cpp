#include "report/json_summary.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <type_traits>

#include "report/summary_figures.h"
#include "text/shortest_double.h"

namespace talwnd {
namespace {

// The object's members in their order, each naming what it shows.
struct JsonFigure {
    std::string_view group;
    std::string_view name;
    FigureValue value;
};

constexpr JsonFigure jsonFigures[] = {
    {"uploads", "transfers", shows(Total::uploadTransfers)},
    {"uploads", "bytes", shows(Total::uploadBytes)},
    {"uploads", "aborts", shows(Total::uploadAborts)},
    {"uploads", "average_bps", shows(DerivedFigure::uploadAverage)},
    {"uploads", "minutes", shows(Total::uploadMinutes)},
    {"uploads", "seconds", shows(Total::uploadSeconds)},
    {"downloads", "transfers", shows(Total::downloadTransfers)},
    {"downloads", "bytes", shows(Total::downloadBytes)},
    {"downloads", "aborts", shows(Total::downloadAborts)},
    {"downloads", "average_bps", shows(DerivedFigure::downloadAverage)},
    {"downloads", "minutes", shows(Total::downloadMinutes)},
    {"downloads", "seconds", shows(Total::downloadSeconds)},
    {"total", "transfers", shows(DerivedFigure::combinedTransfers)},
    {"total", "bytes", shows(Total::totalBytes)},
    {"total", "aborts", shows(DerivedFigure::combinedAborts)},
    {"total", "average_bps", shows(DerivedFigure::combinedAverage)},
};

constexpr bool sameValue(FigureValue a, FigureValue b) {
    return a.derived == b.derived && (a.derived ? a.figure == b.figure : a.total == b.total);
}

// The member that shows the summary's figure f.
constexpr std::size_t memberOf(std::size_t f) {
    for (std::size_t member = 0; member < std::size(jsonFigures); ++member)
        if (sameValue(jsonFigures[member].value, summaryFigures[f].value)) return member;
    return std::size(jsonFigures);
}

static_assert(std::size(jsonFigures) == summaryFigureCount &&
                  [] {
                      for (std::size_t f = 0; f < summaryFigureCount; ++f)
                          if (memberOf(f) == std::size(jsonFigures)) return false;
                      return true;
                  }(),
              "every figure of the summary is a member of the object, once");

void appendString(std::string& json, std::string_view text) {
    json += '"';
    for (const char c : text) {
        if (c == '"' || c == '\\') {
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
template <std::size_t f>
void appendValue(std::string& json, double value) {
    using Type = FigureType<f>;
    if constexpr (std::is_integral_v<Type>) appendNumber(json, static_cast<Type>(value));
    else if (std::isfinite(value)) json += shortestDoubleText(value).view();
    else json += "null";
}

}  // namespace

std::string jsonSummary(const TransferTotals& totals, const ReportTexts& texts, std::string_view date) {
    // Each figure's value as the summary makes it, in the members' order.
    RememberedAverages averages;
    std::array<std::string, summaryFigureCount> numbers;
    forEachFigure([&]<std::size_t f>() { appendValue<f>(numbers[memberOf(f)], exactValueOf<f>(totals, averages)); });
    std::string json = "{\"date\": ";
    appendString(json, date);
    std::string_view group;
    for (std::size_t member = 0; member < std::size(jsonFigures); ++member) {
        const JsonFigure& figure = jsonFigures[member];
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
        json += numbers[member];
        json += ", \"text\": ";
        appendString(json, reportTextOf(texts, figure.value));
        json += '}';
    }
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
