#pragma once
// The screen's figures as the refreshes write them, and what the summary
// remembers between refreshes so as to skip work nobody sees: each figure's
// last value and text, the averages' sums, the refresh that waits for a
// terminal's update and a stream's bytes.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

#include "log/transfer_totals.h"
#include "report/frame_text.h"
#include "report/summary_figures.h"
#include "text/numeric_field.h"
#include "text/numeric_field_writer.h"
#include "text/short_text.h"
#include "text/text_console.h"

namespace talwnd {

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

// The value of screen figure f, as its rule makes it, the averages made
// again only where their sums changed.
template <std::size_t f>
double exactValueOf(const TransferTotals& totals, RememberedAverages& averages) {
    return figureValue<screenFigures[f].value>(totals, [&](Direction direction) {
        return averageOf(direction == Direction::upload ? averages.uploads : averages.downloads,
                         rateSumIn(totals, direction), transfersIn(totals, direction));
    });
}

// The plain double quotient lies within a few units in its last place of the
// average.
inline double plainQuotient(double rateSum, double transfers) { return transfers == 0 ? 0 : rateSum / transfers; }

// The plain mean of the averages is made only where both direction averages
// lie within this of zero, far inside any field: a mean of large values of
// opposite signs may lie far from the exact one.
inline constexpr double plainMeanLimit = 1e9;

// A plain value of a figure, made with the double operations alone: within
// a few units in its last place of the exact value, the exact value itself
// for a total; for the mean of the averages an infinity beyond
// plainMeanLimit.
template <FigureValue value>
double plainValue(const TransferTotals& totals) {
    if constexpr (value.kind == FigureKind::total) {
        return static_cast<double>(totalIn<value.total>(totals));
    } else if constexpr (value.kind == FigureKind::sum) {
        // A single or an integer widens exactly.
        return static_cast<double>(totalIn<value.total>(totals)) +
               static_cast<double>(totalIn<value.secondTerm>(totals));
    } else if constexpr (value.kind == FigureKind::average) {
        return plainQuotient(rateSumIn(totals, value.direction), transfersIn(totals, value.direction));
    } else {
        const double up = plainValue<averageOf(Direction::upload)>(totals);
        const double down = plainValue<averageOf(Direction::download)>(totals);
        constexpr double far = plainMeanLimit;
        if (up < far && up > -far && down < far && down > -far) return (up + down) / 2;
        return std::numeric_limits<double>::infinity();
    }
}

template <std::size_t f>
double plainValueOf(const TransferTotals& totals) {
    return plainValue<screenFigures[f].value>(totals);
}

// A set of screen figures, one bit for each in the order of writing.
using FigureSet = std::uint32_t;
inline constexpr FigureSet everyFigure = (FigureSet{1} << screenFigureCount) - 1;
static_assert(screenFigureCount < 32, "a FigureSet holds every screen figure");

// One value for each screen figure, all alike.
constexpr std::array<double, screenFigureCount> filledWith(double value) {
    std::array<double, screenFigureCount> values{};
    values.fill(value);
    return values;
}

// What the summary remembers between refreshes, for each screen figure in
// the order of writing.
struct ScreenSummary {
    // Each figure's last value and text.
    RememberedAverages averages;
    std::array<double, screenFigureCount> values{};  // exact, whatever the figure's type
    std::array<ShortText, screenFigureCount> texts{};
    std::array<bool, screenFigureCount> known{};
    // The units and sign each text was made from alone, 0 where it was not.
    std::array<std::uint64_t, screenFigureCount> textUnits{};

    // The refresh that waits for the display update (waiting_figures.h).
    bool pending = false;   // a refresh waits for writeWaitingFigures
    TransferTotals latest;  // of the last refresh that waits
    // For each figure, values whose texts surely have the length of its text
    // in the last refresh (`latest`): a new value between them changes no
    // length, and nothing about the figure needs looking at. Empty (low above
    // high) where the text's length is to be measured every time.
    std::array<double, screenFigureCount> waitingLow = filledWith(std::numeric_limits<double>::infinity());
    std::array<double, screenFigureCount> waitingHigh = filledWith(-std::numeric_limits<double>::infinity());
    std::array<std::uint8_t, screenFigureCount> waitingLengths{};  // of the text in `latest`, where measured
    // The figures deferFigures looks at; the others are known to keep the
    // length of their waiting text (a batch's bounds can tell).
    FigureSet lookedAt = everyFigure;

    // On a redirected stream a refresh is only its bytes (stream_figures.h):
    // every figure's text with its line end. They are kept together, and a
    // figure that keeps its length is replaced in place.
    std::array<char, 1024> stream{};
    std::size_t streamLength = 0;  // 0 until first made
    TransferTotals streamed;       // of the last refresh made, whose figures change only with them
    std::array<std::size_t, screenFigureCount> streamOffsets{};
};

// The figure's text for a value, as formatNumericField makes it for the
// figure's type; and its length, mostly without making it.
template <std::size_t f>
ShortText figureText(double value) {
    return formatNumericField(screenFigures[f].screen.format, static_cast<FigureType<screenFigures[f].value>>(value));
}
template <std::size_t f>
std::size_t figureLength(double value) {
    return numericFieldLength(screenFigures[f].screen.format,
                              static_cast<FigureType<screenFigures[f].value>>(value));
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
    constexpr NumericFieldFormat format = screenFigures[f].screen.format;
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
    constexpr ScreenField field = screenFigures[f].screen;
    placeCursor(console, rowOf(field.row), field.column);
    if constexpr (!field.lead.empty()) writeText(console, field.lead);
    writeNumericField(console, textOf<f>(summary, value));
}

// Every figure at its place, in the figures' colour; the cursor ends in
// column 1 of row 18. A figure too wide for its field covers what follows it.
void writeFigures(TextConsole& console, ScreenSummary& summary, const TransferTotals& totals);

}  // namespace talwnd
