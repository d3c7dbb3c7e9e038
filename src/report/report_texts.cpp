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

}  // namespace talwnd
