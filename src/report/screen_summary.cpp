#include "report/screen_summary.h"

#include <cstdint>
#include <cstring>

#include "report/frame_text.h"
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

// Whether the minutes figure and the seconds figure after it (12 and 13, 14
// and 15) can both be too wide, so that their texts could both reach the two
// columns after the seconds' field.
bool sharesCells(std::size_t minutes, const std::array<double, summaryFigureCount>& values) {
    return !surelyFits(minutes, values[minutes]) && !surelyFits(minutes + 1, values[minutes + 1]);
}

// The bytes a refresh sends to a redirected stream, where placing the cursor
// adds nothing and each line end is CR LF: the same bytes as writing the
// figures one by one.
void writeStream(TextConsole& console, ScreenSummary& summary, const TransferTotals& totals) {
    colour(console, yellow);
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
        std::memcpy(summary.stream.data() + summary.streamOffsets[figure], text.chars.data(), text.length);
    }
    if (remake) {
        std::size_t length = 0;
        for (std::size_t figure = 0; figure < summaryFigureCount; ++figure) {
            if (places[figure].seconds) summary.stream[length++] = ':';
            summary.streamOffsets[figure] = length;
            const ShortText& text = summary.texts[figure];
            std::memcpy(summary.stream.data() + length, text.chars.data(), text.length);
            length += text.length;
            summary.stream[length++] = '\r';
            summary.stream[length++] = '\n';
        }
        summary.streamLength = length;
    }
    writeText(console, {summary.stream.data(), summary.streamLength});
}

void writeAll(TextConsole& console, ScreenSummary& summary, const TransferTotals& totals) {
    colour(console, yellow);
    const std::array<double, summaryFigureCount> values = figureValues(summary, totals);
    for (std::size_t figure = 0; figure < summaryFigureCount; ++figure) writeFigure(console, summary, figure, values[figure]);
}

}  // namespace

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
        writeStream(console, summary, totals);
        return;
    }
    if (!summary.deferring) {
        writeAll(console, summary, totals);
        return;
    }
    colour(console, yellow);
    const std::array<double, summaryFigureCount> values = figureValues(summary, totals);
    const bool uploadTimeShared = sharesCells(12, values);
    const bool downloadTimeShared = sharesCells(14, values);
    for (std::size_t figure = 0; figure < summaryFigureCount; ++figure) {
        const double value = values[figure];
        const double waiting = summary.waitingValues[figure];
        // A text only gets shorter when its value does or either is below
        // zero, and not while both fit the field: a growing count and a
        // settled average need no measuring.
        const bool mayShorten = !(waiting >= 0 && value >= waiting) &&
                                !(surelyFits(figure, value) && surelyFits(figure, waiting));
        if (summary.pending && !summary.waitingWritten[figure] && mayShorten &&
            figureLength(places[figure], value) < figureLength(places[figure], waiting))
            writeFigure(console, summary, figure, waiting);
        const bool written = figure >= 14 ? downloadTimeShared : figure >= 12 && uploadTimeShared;
        if (written) writeFigure(console, summary, figure, value);
        summary.waitingValues[figure] = value;
        summary.waitingWritten[figure] = written;
    }
    summary.latest = totals;
    summary.pending = true;
}

void completeRefresh(TextConsole& console, ScreenSummary& summary) {
    if (!summary.pending) return;
    summary.pending = false;
    writeAll(console, summary, summary.latest);
}

}  // namespace talwnd
