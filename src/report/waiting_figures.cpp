#include "report/waiting_figures.h"

#include <array>
#include <cstdint>
#include <limits>

#include "text/numeric_field.h"

namespace talwnd {
namespace {

// Whether the figure's text surely has its field's normal width: fewer
// integer digits than would need one position more than the field has,
// with room to spare for rounding and for the distance of a derived
// figure's plain value from it.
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
    return {above - 2, 2 - below};
}

// An open interval of values.
struct Between {
    double low;
    double high;
};

constexpr Between nothingBetween{std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};

// Values whose texts surely have the length of the text of `value`, the
// figure's exact value; nothingBetween where none are known. Either the
// values that surely have the field's normal width (the fit limits), or, for
// a text too wide for it, those of its sign strictly between 10^(k-1) and
// 10^k - 1 in magnitude, k being the integer digits of `value`. Rounded to
// the field's last place, any of them has k integer digits, and so has a
// derived figure a few units in a double's last place from a plain value
// among them: rounding moves a magnitude by at most half a unit of that
// place, so from just below 10^(k-1) at most up to it, and never from below
// 10^k - 1 up to 10^k. Their texts are then the "%" form with k digits, its
// marks and the sign, whose length depends on nothing else; `value` is
// among them. Exponent forms are left out: their length comes from the
// rounded mantissa.
template <std::size_t f>
Between sameLengthAs(double value) {
    constexpr NumericFieldFormat format = screenFigures[f].screen.format;
    constexpr FitLimits limits = fitLimits(format);
    if (value < limits.above && value > limits.below) return {limits.below, limits.above};
    const bool negative = value < 0;
    const double magnitude = negative ? -value : value;
    double floor = 1;  // 10^(k-1)
    int k = 1;
    while (k < 15 && magnitude >= floor * 10) {
        floor *= 10;
        ++k;
    }
    const double ceiling = floor * 10 - 1;
    if (!(magnitude > floor && magnitude < ceiling)) return nothingBetween;
    const int marks = format.grouping ? (k - 1) / 3 : 0;
    if (k + marks + (negative ? 1 : 0) - format.integerPositions > widestFullExcess) return nothingBetween;
    return negative ? Between{-ceiling, -floor} : Between{floor, ceiling};
}

// One figure of a refresh that waits for the display update. The text of
// the refresh before, not yet on the screen, is written now where this one's
// is shorter, so that the characters it covered beyond the shorter text stay.
// Where the value lies between the values whose texts have the length of the
// text before, the two texts have one length: nothing is written, and what is
// remembered of the figure (that length and those values) holds for the new
// text as well, so the figure is not looked at any further. That costs its
// plain value and two comparisons. Otherwise both lengths are measured; the
// text before is made from `latest` only when it is to be written.
template <std::size_t f>
void deferFigure(TextConsole& console, ScreenSummary& summary, const TransferTotals& totals) {
    const double plain = plainValueOf<f>(totals);
    if (plain > summary.waitingLow[f] && plain < summary.waitingHigh[f]) return;
    const double value = exactValueOf<f>(totals, summary.averages);
    const auto length = static_cast<std::uint8_t>(figureLength<f>(value));
    if (summary.pending) {
        std::uint8_t waitingLength = summary.waitingLengths[f];
        if (waitingLength == 0 || length < waitingLength) {
            const double waiting = exactValueOf<f>(summary.latest, summary.averages);
            if (waitingLength == 0) waitingLength = static_cast<std::uint8_t>(figureLength<f>(waiting));
            if (length < waitingLength) writeFigure<f>(console, summary, waiting);
        }
    }
    const Between same = sameLengthAs<f>(value);
    summary.waitingLow[f] = same.low;
    summary.waitingHigh[f] = same.high;
    summary.waitingLengths[f] = length;
}

}  // namespace

void deferFigures(TextConsole& console, ScreenSummary& summary, const TransferTotals& totals) {
    setColour(console, figureColour, 0, 0);
    const TotalSet changed = changedTotals(totals, summary.latest);
    const FigureSet looked = summary.lookedAt;
    forEachScreenFigure([&]<std::size_t f>() {
        if ((changed & totalsShownBy(screenFigures[f].value)) != 0 && (looked & FigureSet{1} << f) != 0)
            deferFigure<f>(console, summary, totals);
    });
    summary.latest = totals;
    summary.pending = true;
}

void writeWaitingFigures(TextConsole& console, ScreenSummary& summary) {
    if (!summary.pending) return;
    summary.pending = false;
    writeFigures(console, summary, summary.latest);
}

}  // namespace talwnd
