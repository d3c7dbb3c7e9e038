#include "report/report_texts.h"

#include <algorithm>

#include "text/number_to_text.h"

namespace talwnd {
namespace {

// `width` is a minimum: a longer text is returned whole and pushes what follows it to the right.
std::string padded(std::string text, std::size_t width) {
    if (text.size() < width) text.insert(0, width - text.size(), ' ');
    return text;
}

template <class Value>
std::string numberText(Value value, std::size_t width) {
    return padded(std::string(numberToText(value).view()), width);
}

// Keeps the digits up to one after the point, without rounding. A text with
// no point among its first `width` characters (a whole number, or an
// average of 100000 or more) stays as it is, so the report columns keep
// their places.
std::string cutText(double value, std::size_t width) {
    std::string text = numberText(value, width);
    const std::size_t point = text.find('.');
    if (point != std::string::npos && point < width) text.resize(point + 2);
    return padded(std::move(text), width);
}

template <class Time>
std::string timeText(Time minutes, Time seconds, std::size_t width) {
    std::string text(numberToText(minutes).view());
    text += ':';
    const ShortText secondsText = numberToText(seconds);
    const std::string_view secondsDigits = secondsText.view();
    text += secondsDigits.substr(std::min(secondsDigits.find_first_not_of(' '), secondsDigits.size()));
    return padded(std::move(text), width);
}

// The row's value in its own type.
template <std::size_t i>
FigureType<figureRows[i].value> valueIn(const TransferTotals& totals) {
    return static_cast<FigureType<figureRows[i].value>>(figureValue<figureRows[i].value>(totals));
}

template <std::size_t i>
std::string reportText(const TransferTotals& totals) {
    constexpr ReportText report = figureRows[i].report;
    if constexpr (report.kind == ReportKind::cutToOneDecimal) {
        return cutText(valueIn<i>(totals), report.width);
    } else if constexpr (report.kind == ReportKind::time) {
        return timeText(valueIn<i>(totals), valueIn<figureShowing(shows(report.seconds))>(totals), report.width);
    } else if constexpr (report.kind == ReportKind::secondsOfTime) {
        return {};  // it stands in its time's text
    } else {
        return numberText(valueIn<i>(totals), report.width);
    }
}

std::string_view unpadded(std::string_view text) {
    const std::size_t start = std::min(text.find_first_not_of(' '), text.size());
    return text.substr(start, text.find_last_not_of(' ') + 1 - start);
}

// A time's text is its minutes' text, ":" and its seconds' (timeText); a
// number's text holds no ":".
std::string_view minutesOf(std::string_view time) { return unpadded(time.substr(0, time.find(':'))); }
std::string_view secondsOf(std::string_view time) { return unpadded(time.substr(time.find(':') + 1)); }

}  // namespace

std::string joined(std::initializer_list<std::string_view> pieces) {
    std::string line;
    for (const std::string_view piece : pieces) line += piece;
    return line;
}

ReportTexts buildReportTexts(const TransferTotals& totals) {
    ReportTexts texts;
    forEachFigureRow([&]<std::size_t i>() { texts.padded[i] = reportText<i>(totals); });
    return texts;
}

std::string_view reportTextOf(const ReportTexts& texts, std::size_t figure) {
    switch (figureRows[figure].report.kind) {
        case ReportKind::none:
        case ReportKind::number:
        case ReportKind::cutToOneDecimal: return unpadded(texts.padded[figure]);
        case ReportKind::time: return minutesOf(texts.padded[figure]);
        case ReportKind::secondsOfTime: return secondsOf(texts.padded[timeOfSeconds(figure)]);
    }
    return {};
}

}  // namespace talwnd
