#include "report/report_texts.h"

#include <algorithm>

#include "text/number_to_text.h"

namespace talwnd {
namespace {

std::string padded(std::string text, std::size_t width) {
    if (text.size() < width) text.insert(0, width - text.size(), ' ');
    return text;
}

template <class Figure>
std::string figureText(Figure figure, std::size_t width) {
    return padded(std::string(numberToText(figure).view()), width);
}

// Keeps the digits up to one after the point, without rounding. A text with
// no point among its first seven characters (a whole number, or an average
// of 100000 or more) stays as it is, so the report columns keep their places.
std::string averageText(double average) {
    constexpr std::size_t width = 7;
    std::string text = figureText(average, width);
    const std::size_t point = text.find('.');
    if (point != std::string::npos && point < width) text.resize(point + 2);
    return padded(std::move(text), width);
}

template <class Time>
std::string timeText(Time minutes, Time seconds) {
    std::string text(numberToText(minutes).view());
    text += ':';
    const ShortText secondsText = numberToText(seconds);
    const std::string_view secondsDigits = secondsText.view();
    text += secondsDigits.substr(std::min(secondsDigits.find_first_not_of(' '), secondsDigits.size()));
    return padded(std::move(text), 9);
}

template <class Aborts>
DirectionTexts directionTexts(double transfers, std::int32_t bytes, Aborts aborts, double average) {
    DirectionTexts texts;
    texts.transfers = figureText(transfers, 5);
    texts.bytes = figureText(bytes, 9);
    texts.aborts = figureText(aborts, 3);
    texts.average = averageText(average);
    return texts;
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
    texts.uploads = directionTexts(totals.uploads.transfers, totals.uploads.bytes, totals.uploads.aborts,
                                   uploadAverageRate(totals));
    texts.downloads = directionTexts(totals.downloads.transfers, totals.downloads.bytes,
                                     totals.downloads.aborts, downloadAverageRate(totals));
    texts.combined = directionTexts(combinedTransfers(totals), totals.totalBytes, combinedAborts(totals),
                                    combinedAverageRate(totals));
    texts.uploadTime = timeText(totals.uploads.minutes, totals.uploads.seconds);
    texts.downloadTime = timeText(totals.downloads.minutes, totals.downloads.seconds);
    return texts;
}

std::string_view reportTextOf(const ReportTexts& texts, FigureValue value) {
    // No default: a figure without its text is a compiler warning.
    if (value.derived) {
        switch (value.figure) {
            case DerivedFigure::uploadAverage: return unpadded(texts.uploads.average);
            case DerivedFigure::downloadAverage: return unpadded(texts.downloads.average);
            case DerivedFigure::combinedTransfers: return unpadded(texts.combined.transfers);
            case DerivedFigure::combinedAborts: return unpadded(texts.combined.aborts);
            case DerivedFigure::combinedAverage: return unpadded(texts.combined.average);
        }
        return {};
    }
    switch (value.total) {
        case Total::uploadTransfers: return unpadded(texts.uploads.transfers);
        case Total::uploadBytes: return unpadded(texts.uploads.bytes);
        case Total::uploadAborts: return unpadded(texts.uploads.aborts);
        case Total::uploadMinutes: return minutesOf(texts.uploadTime);
        case Total::uploadSeconds: return secondsOf(texts.uploadTime);
        case Total::downloadTransfers: return unpadded(texts.downloads.transfers);
        case Total::downloadBytes: return unpadded(texts.downloads.bytes);
        case Total::downloadAborts: return unpadded(texts.downloads.aborts);
        case Total::downloadMinutes: return minutesOf(texts.downloadTime);
        case Total::downloadSeconds: return secondsOf(texts.downloadTime);
        case Total::totalBytes: return unpadded(texts.combined.bytes);
        // The rate sums stand in no report: the averages are made from them.
        case Total::uploadRateSum:
        case Total::downloadRateSum: return {};
    }
    return {};
}

}  // namespace talwnd
