#include "report/screen_summary.h"

#include <cstdint>
#include <cstring>

#include "report/frame_text.h"
#include "report/stream_refreshes.h"
#include "text/numeric_field.h"
#include "text/numeric_field_writer.h"

namespace talwnd {
namespace {

constexpr int red = 4;
constexpr int yellow = 14;
constexpr int cyan = 3;
constexpr int brown = 6;

constexpr std::string_view uploadLabels = "Uploads:       Bytes:              Aborts:      Avg bps:         ";
constexpr std::string_view downloadLabels = "Dnloads:       Bytes:              Aborts:      Avg bps:         ";
constexpr std::string_view totalLabels = "Total:       Bytes:              Aborts:      Avg bps:         ";
constexpr std::string_view timeLabels = "Total Transfer Time:            (Uploads)            (Downloads) ";
// Each label row fills the 66 columns inside the frame with its lead-in.
static_assert(uploadLabels.size() == 65 && downloadLabels.size() == 65 && timeLabels.size() == 65);
static_assert(totalLabels.size() == 63);

void colour(TextConsole& console, int foreground) { setColour(console, foreground, 0, 0); }

void frameLine(TextConsole& console, std::string_view rule) {
    writeText(console, frameMargin);
    writeLine(console, rule);
}

// The frame's side and `indent` spaces, the labels in brown, the side again.
void labelRow(TextConsole& console, std::string_view indent, std::string_view labels) {
    writeText(console, frameMargin);
    writeText(console, frameSide);
    writeText(console, indent);
    colour(console, brown);
    writeText(console, labels);
    colour(console, red);
    writeLine(console, frameSide);
}

enum class Kind : unsigned char { integer, single, real };

struct Place {
    int row;
    int column;
    NumericFieldFormat format;
    Kind kind;
    bool seconds;  // written after a ":"
};

// The figures in the order they are written.
constexpr std::array<Place, summaryFigureCount> places = {{
    {9, 16, countField, Kind::real, false},      {11, 16, countField, Kind::real, false},
    {9, 31, byteField, Kind::integer, false},    {11, 31, byteField, Kind::integer, false},
    {9, 51, abortField, Kind::single, false},    {11, 51, abortField, Kind::real, false},
    {9, 65, rateField, Kind::real, false},       {11, 65, rateField, Kind::real, false},
    {14, 16, countField, Kind::real, false},     {14, 31, byteField, Kind::integer, false},
    {14, 51, abortField, Kind::real, false},     {14, 65, rateField, Kind::real, false},
    {17, 29, minutesField, Kind::single, false}, {17, 35, secondsField, Kind::single, true},
    {17, 50, minutesField, Kind::real, false},   {17, 56, secondsField, Kind::real, true},
}};

double averageOf(RememberedAverage& remembered, double rateSum, double transfers) {
    if (std::memcmp(&remembered.rateSum, &rateSum, sizeof rateSum) != 0 ||
        std::memcmp(&remembered.transfers, &transfers, sizeof transfers) != 0)
        remembered = {rateSum, transfers, averageRate(rateSum, transfers)};
    return remembered.average;
}

// Every figure as a double, which holds integers and singles exactly.
std::array<double, summaryFigureCount> figureValues(ScreenSummary& summary, const TransferTotals& totals) {
    const UploadTotals& up = totals.uploads;
    const DownloadTotals& down = totals.downloads;
    const double uploadAverage = averageOf(summary.uploadAverage, up.rateSum, up.transfers);
    const double downloadAverage = averageOf(summary.downloadAverage, down.rateSum, down.transfers);
    return {up.transfers,
            down.transfers,
            static_cast<double>(up.bytes),
            static_cast<double>(down.bytes),
            static_cast<double>(up.aborts),
            down.aborts,
            uploadAverage,
            downloadAverage,
            combinedTransfers(totals),
            static_cast<double>(totals.totalBytes),
            combinedAborts(totals),
            combinedAverageOf(uploadAverage, downloadAverage),
            static_cast<double>(up.minutes),
            static_cast<double>(up.seconds),
            down.minutes,
            down.seconds};
}

ShortText figureText(const Place& place, double value) {
    switch (place.kind) {
        case Kind::integer: return formatNumericField(place.format, static_cast<std::int32_t>(value));
        case Kind::single: return formatNumericField(place.format, static_cast<float>(value));
        case Kind::real: break;
    }
    return formatNumericField(place.format, value);
}

// The figure's text, made again only when its value changed.
const ShortText& textOf(ScreenSummary& summary, std::size_t figure, double value) {
    if (!summary.known[figure] || std::memcmp(&summary.values[figure], &value, sizeof value) != 0) {
        summary.texts[figure] = figureText(places[figure], value);
        summary.values[figure] = value;
        summary.known[figure] = true;
    }
    return summary.texts[figure];
}

void writeFigure(TextConsole& console, ScreenSummary& summary, std::size_t figure, double value) {
    const Place& place = places[figure];
    placeCursor(console, place.row, place.column);
    if (place.seconds) writeText(console, ":");
    writeNumericField(console, textOf(summary, figure, value));
}

// Whether the figure's text surely has its field's normal width: fewer
// integer digits than would need one position more than the field has,
// with room to spare for rounding.
struct FitLimits {
    double above;  // values from here up may be too wide
    double below;  // values from here down may be too wide
};

constexpr FitLimits fitLimits(NumericFieldFormat format) {
    int positive = 0;
    while (positive + 1 + (format.grouping ? positive / 3 : 0) <= format.integerPositions) ++positive;
    int negative = 0;
    while (negative + 2 + (format.grouping ? negative / 3 : 0) <= format.integerPositions) ++negative;
    double above = 1;
    for (int i = 0; i < positive; ++i) above *= 10;
    double below = 1;
    for (int i = 0; i < negative; ++i) below *= 10;
    return {above - 1, 1 - below};
}

constexpr std::array<FitLimits, summaryFigureCount> figureFitLimits = [] {
    std::array<FitLimits, summaryFigureCount> limits{};
    for (std::size_t figure = 0; figure < summaryFigureCount; ++figure) limits[figure] = fitLimits(places[figure].format);
    return limits;
}();

bool surelyFits(std::size_t figure, double value) {
    return value < figureFitLimits[figure].above && value > figureFitLimits[figure].below;
}

std::size_t figureLength(const Place& place, double value) {
    switch (place.kind) {
        case Kind::integer: return numericFieldLength(place.format, static_cast<std::int32_t>(value));
        case Kind::single: return numericFieldLength(place.format, static_cast<float>(value));
        case Kind::real: break;
    }
    return numericFieldLength(place.format, value);
}

// Writes the waiting text of the figure where the one of `value` is shorter;
// gives the length of that one.
std::uint8_t writeLongerWaitingText(TextConsole& console, ScreenSummary& summary, std::size_t figure,
                                    double value) {
    const double waiting = summary.waitingValues[figure];
    std::uint8_t& waitingLength = summary.waitingLengths[figure];
    if (waitingLength == 0) waitingLength = static_cast<std::uint8_t>(figureLength(places[figure], waiting));
    const auto length = static_cast<std::uint8_t>(figureLength(places[figure], value));
    if (length < waitingLength) writeFigure(console, summary, figure, waiting);
    return length;
}

// One figure of a refresh that waits for the display update. The text of
// the refresh before, not yet on the screen, is written now where this one's
// is shorter, so that the characters it covered beyond the shorter text stay.
// A text only gets shorter when its value does or either is below zero, and
// not when the text before had the field's width.
void deferFigure(TextConsole& console, ScreenSummary& summary, std::size_t figure, double value, bool fits) {
    const double waiting = summary.waitingValues[figure];
    std::uint8_t length = 0;  // not measured
    if (summary.pending && !summary.waitingFits[figure] && !(waiting >= 0 && value >= waiting))
        length = writeLongerWaitingText(console, summary, figure, value);
    summary.waitingValues[figure] = value;
    summary.waitingFits[figure] = fits;
    summary.waitingLengths[figure] = length;
}

void deferFigure(TextConsole& console, ScreenSummary& summary, std::size_t figure, double value) {
    deferFigure(console, summary, figure, value, surelyFits(figure, value));
}

// The plain quotient lies within a few units in its last place of the
// average, far inside the fit limits' margin of a whole unit.
bool quotientSurelyFits(std::size_t figure, double quotient) {
    return quotient < figureFitLimits[figure].above - 1 && quotient > figureFitLimits[figure].below + 1;
}

// An average, made exactly only where its text may be wider than its field.
template <class Average>
void deferAverage(TextConsole& console, ScreenSummary& summary, std::size_t figure, bool fits, Average average) {
    if (fits && summary.waitingFits[figure]) return;
    deferFigure(console, summary, figure, average());
}

// Only the figures whose totals changed since the last refresh are looked
// at: after a transfer, one direction's and the combined ones.
void deferRefresh(TextConsole& console, ScreenSummary& summary, const TransferTotals& totals) {
    colour(console, yellow);
    const TransferTotals& last = summary.latest;
    const UploadTotals& up = totals.uploads;
    const DownloadTotals& down = totals.downloads;
    const bool uploadCount = up.transfers != last.uploads.transfers;
    const bool downloadCount = down.transfers != last.downloads.transfers;
    const bool uploadRate = uploadCount || up.rateSum != last.uploads.rateSum;
    const bool downloadRate = downloadCount || down.rateSum != last.downloads.rateSum;
    const bool uploadAborts = up.aborts != last.uploads.aborts;
    const bool downloadAborts = down.aborts != last.downloads.aborts;
    if (uploadCount) deferFigure(console, summary, 0, up.transfers);
    if (downloadCount) deferFigure(console, summary, 1, down.transfers);
    if (up.bytes != last.uploads.bytes) deferFigure(console, summary, 2, up.bytes);
    if (down.bytes != last.downloads.bytes) deferFigure(console, summary, 3, down.bytes);
    if (uploadAborts) deferFigure(console, summary, 4, static_cast<double>(up.aborts));
    if (downloadAborts) deferFigure(console, summary, 5, down.aborts);
    if (uploadRate) summary.uploadQuotient = up.transfers == 0 ? 0 : up.rateSum / up.transfers;
    if (downloadRate) summary.downloadQuotient = down.transfers == 0 ? 0 : down.rateSum / down.transfers;
    const bool uploadAverageFits = quotientSurelyFits(6, summary.uploadQuotient);
    const bool downloadAverageFits = quotientSurelyFits(7, summary.downloadQuotient);
    const auto uploadAverage = [&] { return averageOf(summary.uploadAverage, up.rateSum, up.transfers); };
    const auto downloadAverage = [&] { return averageOf(summary.downloadAverage, down.rateSum, down.transfers); };
    if (uploadRate) deferAverage(console, summary, 6, uploadAverageFits, uploadAverage);
    if (downloadRate) deferAverage(console, summary, 7, downloadAverageFits, downloadAverage);
    if (uploadCount || downloadCount) deferFigure(console, summary, 8, combinedTransfers(totals));
    if (totals.totalBytes != last.totalBytes) deferFigure(console, summary, 9, totals.totalBytes);
    if (uploadAborts || downloadAborts) deferFigure(console, summary, 10, combinedAborts(totals));
    // The mean of two averages that fit lies between them and fits too.
    if (uploadRate || downloadRate)
        deferAverage(console, summary, 11, uploadAverageFits && downloadAverageFits,
                     [&] { return combinedAverageOf(uploadAverage(), downloadAverage()); });
    if (up.minutes != last.uploads.minutes) deferFigure(console, summary, 12, static_cast<double>(up.minutes));
    if (up.seconds != last.uploads.seconds) deferFigure(console, summary, 13, static_cast<double>(up.seconds));
    if (down.minutes != last.downloads.minutes) deferFigure(console, summary, 14, down.minutes);
    if (down.seconds != last.downloads.seconds) deferFigure(console, summary, 15, down.seconds);
    summary.latest = totals;
    summary.pending = true;
}

void writeAll(TextConsole& console, ScreenSummary& summary, const TransferTotals& totals) {
    colour(console, yellow);
    const std::array<double, summaryFigureCount> values = figureValues(summary, totals);
    for (std::size_t figure = 0; figure < summaryFigureCount; ++figure) writeFigure(console, summary, figure, values[figure]);
}

}  // namespace

std::string_view streamBytes(ScreenSummary& summary, const TransferTotals& totals) {
    const std::array<double, summaryFigureCount> values = figureValues(summary, totals);
    bool remake = summary.streamLength == 0;
    for (std::size_t figure = 0; figure < summaryFigureCount; ++figure) {
        const std::size_t oldLength = summary.texts[figure].length;
        const ShortText& text = textOf(summary, figure, values[figure]);
        if (remake) continue;
        if (text.length != oldLength) {
            remake = true;
            continue;
        }
        copyText(summary.stream.data() + summary.streamOffsets[figure], text);
    }
    if (remake) {
        std::size_t length = 0;
        for (std::size_t figure = 0; figure < summaryFigureCount; ++figure) {
            if (places[figure].seconds) summary.stream[length++] = ':';
            summary.streamOffsets[figure] = length;
            const ShortText& text = summary.texts[figure];
            copyText(summary.stream.data() + length, text);
            length += text.length;
            summary.stream[length++] = '\r';
            summary.stream[length++] = '\n';
        }
        summary.streamLength = length;
    }
    return {summary.stream.data(), summary.streamLength};
}

void drawFrame(TextConsole& console, std::string_view date) {
    colour(console, red);
    writeLine(console, " ");
    writeLine(console, " ");
    frameLine(console, dateBoxTopRule());
    writeText(console, frameMargin);
    writeText(console, frameSide);
    writeText(console, "  ");
    colour(console, yellow);
    writeText(console, date);
    colour(console, red);
    writeText(console, " ");
    writeLine(console, frameSide);
    frameLine(console, dateBoxJoinRule());
    writeText(console, frameMargin);
    writeText(console, frameSide);
    colour(console, cyan);
    writeText(console, titleRow());
    colour(console, red);
    writeLine(console, frameSide);
    frameLine(console, doubleRule());
    frameLine(console, emptyFrameRow());
    labelRow(console, " ", uploadLabels);
    frameLine(console, emptyFrameRow());
    labelRow(console, " ", downloadLabels);
    frameLine(console, singleRule());
    frameLine(console, emptyFrameRow());
    labelRow(console, "   ", totalLabels);
    frameLine(console, doubleRule());
    frameLine(console, emptyFrameRow());
    labelRow(console, " ", timeLabels);
    frameLine(console, emptyFrameRow());
    frameLine(console, bottomRule());
}

void refreshFigures(TextConsole& console, ScreenSummary& summary, const TransferTotals& totals) {
    if (console.screenBypassed) {
        colour(console, yellow);
        if (summary.workers != nullptr) queueRefresh(console, *summary.workers, totals);
        else writeText(console, streamBytes(summary, totals));
        return;
    }
    if (!summary.deferring) {
        writeAll(console, summary, totals);
        return;
    }
    deferRefresh(console, summary, totals);
}

void completeRefresh(TextConsole& console, ScreenSummary& summary) {
    if (summary.workers != nullptr) writeQueuedRefreshes(console, *summary.workers);
    if (!summary.pending) return;
    summary.pending = false;
    writeAll(console, summary, summary.latest);
}

}  // namespace talwnd
