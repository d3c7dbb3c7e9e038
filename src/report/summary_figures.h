#pragma once
// The sixteen figures of the summary, one table: each one's place, the text
// written before it, its field pattern and what it shows. Everything else
// about a figure (the totals it depends on, its value and its text's kind)
// is made from the table.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>
#include <type_traits>
#include <utility>

#include "log/transfer_totals.h"
#include "report/frame_text.h"
#include "text/numeric_field.h"
#include "text/numeric_field_writer.h"
#include "text/short_text.h"
#include "text/text_console.h"

namespace talwnd {

// What a figure shows: one of the totals, or a figure derived from them.
struct FigureValue {
    bool derived;
    Total total;
    DerivedFigure figure;
};

constexpr FigureValue shows(Total total) { return {false, total, {}}; }
constexpr FigureValue shows(DerivedFigure figure) { return {true, {}, figure}; }

struct Figure {
    int row;
    int column;
    std::string_view lead;  // written at the place, before the field
    NumericFieldFormat format;
    FigureValue value;
};

inline constexpr std::size_t summaryFigureCount = 16;

// The figures in the order they are written.
inline constexpr std::array<Figure, summaryFigureCount> summaryFigures = {{
    {rowOf(FrameRow::uploads), 16, "", countFormat, shows(Total::uploadTransfers)},
    {rowOf(FrameRow::downloads), 16, "", countFormat, shows(Total::downloadTransfers)},
    {rowOf(FrameRow::uploads), 31, "", byteFormat, shows(Total::uploadBytes)},
    {rowOf(FrameRow::downloads), 31, "", byteFormat, shows(Total::downloadBytes)},
    {rowOf(FrameRow::uploads), 51, "", abortFormat, shows(Total::uploadAborts)},
    {rowOf(FrameRow::downloads), 51, "", abortFormat, shows(Total::downloadAborts)},
    {rowOf(FrameRow::uploads), 65, "", rateFormat, shows(DerivedFigure::uploadAverage)},
    {rowOf(FrameRow::downloads), 65, "", rateFormat, shows(DerivedFigure::downloadAverage)},
    {rowOf(FrameRow::total), 16, "", countFormat, shows(DerivedFigure::combinedTransfers)},
    {rowOf(FrameRow::total), 31, "", byteFormat, shows(Total::totalBytes)},
    {rowOf(FrameRow::total), 51, "", abortFormat, shows(DerivedFigure::combinedAborts)},
    {rowOf(FrameRow::total), 65, "", rateFormat, shows(DerivedFigure::combinedAverage)},
    {rowOf(FrameRow::time), 29, "", minutesFormat, shows(Total::uploadMinutes)},
    {rowOf(FrameRow::time), 35, ":", secondsFormat, shows(Total::uploadSeconds)},
    {rowOf(FrameRow::time), 50, "", minutesFormat, shows(Total::downloadMinutes)},
    {rowOf(FrameRow::time), 56, ":", secondsFormat, shows(Total::downloadSeconds)},
}};

// The totals a figure is made from.
constexpr TotalSet totalsShownBy(const Figure& figure) {
    return figure.value.derived ? totalsOf(figure.value.figure) : totalBit(figure.value.total);
}

// A set of figures, one bit for each in the table's order.
using FigureSet = std::uint32_t;
inline constexpr FigureSet everyFigure = (FigureSet{1} << summaryFigureCount) - 1;

// Calls `visit.template operator()<f>()` for every figure f in the table's
// order, with f a constant, so that each figure's own code is made inline.
template <class Visit>
void forEachFigure(Visit&& visit) {
    [&]<std::size_t... f>(std::index_sequence<f...>) {
        (visit.template operator()<f>(), ...);
    }(std::make_index_sequence<summaryFigureCount>{});
}

// The type a figure's value is held in, which decides its text (the exponent
// letter among others): a total's own, and double for a derived figure.
template <std::size_t f>
using FigureType = std::conditional_t<
    summaryFigures[f].value.derived, double,
    std::remove_cvref_t<decltype(totalIn<summaryFigures[f].value.total>(std::declval<const TransferTotals&>()))>>;

// A direction's average rate with the sums it was made from.
struct RememberedAverage {
    double rateSum = 0;
    double transfers = 0;
    double average = 0;
};

// The direction averages, made again only when their sums change.
struct RememberedAverages {
    RememberedAverage uploads;
    RememberedAverage downloads;
};

inline double averageOf(RememberedAverage& remembered, double rateSum, double transfers) {
    if (std::bit_cast<std::uint64_t>(remembered.rateSum) != std::bit_cast<std::uint64_t>(rateSum) ||
        std::bit_cast<std::uint64_t>(remembered.transfers) != std::bit_cast<std::uint64_t>(transfers))
        remembered = {rateSum, transfers, averageRate(rateSum, transfers)};
    return remembered.average;
}

// The value of a derived figure, as its rule makes it.
template <DerivedFigure d>
double exactDerivedValue(const TransferTotals& totals, RememberedAverages& averages) {
    if constexpr (d == DerivedFigure::uploadAverage)
        return averageOf(averages.uploads, totals.uploads.rateSum, totals.uploads.transfers);
    else if constexpr (d == DerivedFigure::downloadAverage)
        return averageOf(averages.downloads, totals.downloads.rateSum, totals.downloads.transfers);
    else if constexpr (d == DerivedFigure::combinedTransfers) return combinedTransfers(totals);
    else if constexpr (d == DerivedFigure::combinedAborts) return combinedAborts(totals);
    else
        return combinedAverageOf(exactDerivedValue<DerivedFigure::uploadAverage>(totals, averages),
                                 exactDerivedValue<DerivedFigure::downloadAverage>(totals, averages));
}

// The plain double quotient lies within a few units in its last place of the
// average.
inline double plainQuotient(double rateSum, double transfers) { return transfers == 0 ? 0 : rateSum / transfers; }

// The combined average's plain value is made only where both direction
// averages lie within this of zero, far inside any field: a mean of large
// values of opposite signs may lie far from the exact one.
inline constexpr double plainMeanLimit = 1e9;

// A plain value of a derived figure, made with the double operations alone:
// within a few units in its last place of the exact value; for the combined
// average an infinity beyond plainMeanLimit.
template <DerivedFigure d>
double plainDerivedValue(const TransferTotals& totals) {
    if constexpr (d == DerivedFigure::uploadAverage) {
        return plainQuotient(totals.uploads.rateSum, totals.uploads.transfers);
    } else if constexpr (d == DerivedFigure::downloadAverage) {
        return plainQuotient(totals.downloads.rateSum, totals.downloads.transfers);
    } else if constexpr (d == DerivedFigure::combinedTransfers) {
        return totals.uploads.transfers + totals.downloads.transfers;
    } else if constexpr (d == DerivedFigure::combinedAborts) {
        return static_cast<double>(totals.uploads.aborts) + totals.downloads.aborts;  // a single widens exactly
    } else {
        const double up = plainDerivedValue<DerivedFigure::uploadAverage>(totals);
        const double down = plainDerivedValue<DerivedFigure::downloadAverage>(totals);
        constexpr double far = plainMeanLimit;
        if (up < far && up > -far && down < far && down > -far) return (up + down) / 2;
        return std::numeric_limits<double>::infinity();
    }
}

// The figure's value as a double, which holds every total exactly.
template <std::size_t f>
double exactValueOf(const TransferTotals& totals, RememberedAverages& averages) {
    constexpr FigureValue value = summaryFigures[f].value;
    if constexpr (value.derived) return exactDerivedValue<value.figure>(totals, averages);
    else return static_cast<double>(totalIn<value.total>(totals));
}

// The figure's plain value: its exact value for a total.
template <std::size_t f>
double plainValueOf(const TransferTotals& totals) {
    constexpr FigureValue value = summaryFigures[f].value;
    if constexpr (value.derived) return plainDerivedValue<value.figure>(totals);
    else return static_cast<double>(totalIn<value.total>(totals));
}

// One value for each figure, all alike.
constexpr std::array<double, summaryFigureCount> filledWith(double value) {
    std::array<double, summaryFigureCount> values{};
    values.fill(value);
    return values;
}

// What the summary remembers between refreshes so as to skip work nobody
// sees: each figure's last value and text, and, where the screen is seen only
// when the display is brought up to date, the refresh that waits for it.
struct ScreenSummary {
    // Each figure's last value and text.
    RememberedAverages averages;
    std::array<double, summaryFigureCount> values{};  // exact, whatever the figure's type
    std::array<ShortText, summaryFigureCount> texts{};
    std::array<bool, summaryFigureCount> known{};
    // The units and sign each text was made from alone, 0 where it was not.
    std::array<std::uint64_t, summaryFigureCount> textUnits{};

    // The refresh that waits for the display update (waiting_figures.h).
    bool pending = false;   // a refresh waits for writeWaitingFigures
    TransferTotals latest;  // of the last refresh that waits
    // For each figure, values whose texts surely have the length of its text
    // in the last refresh (`latest`): a new value between them changes no
    // length, and nothing about the figure needs looking at. Empty (low above
    // high) where the text's length is to be measured every time.
    std::array<double, summaryFigureCount> waitingLow = filledWith(std::numeric_limits<double>::infinity());
    std::array<double, summaryFigureCount> waitingHigh = filledWith(-std::numeric_limits<double>::infinity());
    std::array<std::uint8_t, summaryFigureCount> waitingLengths{};  // of the text in `latest`, where measured
    // The figures deferFigures looks at; the others are known to keep the
    // length of their waiting text (a batch's bounds can tell).
    FigureSet lookedAt = everyFigure;

    // On a redirected stream a refresh is only its bytes (stream_figures.h):
    // every figure's text with its line end. They are kept together, and a
    // figure that keeps its length is replaced in place.
    std::array<char, 1024> stream{};
    std::size_t streamLength = 0;  // 0 until first made
    TransferTotals streamed;       // of the last refresh made, whose figures change only with them
    std::array<std::size_t, summaryFigureCount> streamOffsets{};
};

// The figure's text for a value, as formatNumericField makes it for the
// figure's type; and its length, mostly without making it.
template <std::size_t f>
ShortText figureText(double value) {
    return formatNumericField(summaryFigures[f].format, static_cast<FigureType<f>>(value));
}
template <std::size_t f>
std::size_t figureLength(double value) {
    return numericFieldLength(summaryFigures[f].format, static_cast<FigureType<f>>(value));
}

// The key of a text made from the units of its field's last place and its
// sign alone (fieldUnitsOf): never 0, which marks a text made otherwise.
constexpr std::uint64_t unitsKey(std::uint64_t units, bool negative) {
    return (units << 1 | (negative ? 1 : 0)) + 1;  // units below 2^53
}

// The figure's text for `value`, its exact value, made again only when the
// value changed. An average changes its value far more often than its
// text: the units of the field's last place and the sign that the text was
// made from are kept, and a value with the same ones keeps the text.
template <std::size_t f>
const ShortText& textOf(ScreenSummary& summary, double value) {
    ShortText& text = summary.texts[f];
    if (summary.known[f] && std::bit_cast<std::uint64_t>(summary.values[f]) == std::bit_cast<std::uint64_t>(value))
        return text;
    summary.values[f] = value;
    summary.known[f] = true;
    constexpr NumericFieldFormat format = summaryFigures[f].format;
    if (std::uint64_t units = 0; fieldUnitsOf(format, value, units)) {
        const std::uint64_t key = unitsKey(units, value < 0);
        if (key == summary.textUnits[f]) return text;
        if (fieldTextOfUnits(format, value < 0, units, text)) {
            summary.textUnits[f] = key;
            return text;
        }
    }
    text = figureText<f>(value);
    summary.textUnits[f] = 0;
    return text;
}

// The figure at its place: its lead and its text, ending the line.
template <std::size_t f>
void writeFigure(TextConsole& console, ScreenSummary& summary, double value) {
    constexpr Figure figure = summaryFigures[f];
    placeCursor(console, figure.row, figure.column);
    if constexpr (!figure.lead.empty()) writeText(console, figure.lead);
    writeNumericField(console, textOf<f>(summary, value));
}

// Every figure at its place, in the figures' colour; the cursor ends in
// column 1 of row 18. A figure too wide for its field covers what follows it.
void writeFigures(TextConsole& console, ScreenSummary& summary, const TransferTotals& totals);

}  // namespace talwnd
