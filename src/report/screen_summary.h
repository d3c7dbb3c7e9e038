#pragma once
// The summary the user watches during a run: a red double-line frame with
// today's date, the title and the labels, drawn once, and sixteen yellow
// figures inside it, rewritten after every completed transfer. The figures
// are one table (screen_summary.cpp): each one's place, leading text, field
// pattern, value and the totals it depends on.

#include <array>
#include <cstdint>
#include <limits>
#include <string_view>

#include "speed/record_bounds.h"
#include "log/transfer_totals.h"
#include "text/short_text.h"
#include "text/text_console.h"

namespace talwnd {

inline constexpr std::size_t summaryFigureCount = 16;

using FigureSet = std::uint32_t;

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
    bool pending = false;   // a refresh waits for writeWaitingFigures
    TransferTotals latest;  // of the last refresh that waits
    // For each figure, values whose texts surely have the length of its text
    // in the last refresh (`latest`): a new value between them changes no
    // length, and nothing about the figure needs looking at. Empty (low above
    // high) where the text's length is to be measured every time.
    std::array<double, summaryFigureCount> waitingLow = filledWith(std::numeric_limits<double>::infinity());
    std::array<double, summaryFigureCount> waitingHigh = filledWith(-std::numeric_limits<double>::infinity());
    std::array<std::uint8_t, summaryFigureCount> waitingLengths{};  // of the text in `latest`, where measured
    FigureSet lookedAt = ~FigureSet{0};  // the figures deferFigures looks at, one bit each in the table's order
    RememberedAverages averages;
    std::array<double, summaryFigureCount> values{};  // exact, whatever the figure's kind
    std::array<ShortText, summaryFigureCount> texts{};
    std::array<bool, summaryFigureCount> known{};
    // The units and sign each text was made from alone, 0 where it was not.
    std::array<std::uint64_t, summaryFigureCount> textUnits{};
    // On a redirected stream a refresh is only its bytes: every figure's text
    // with its line end. They are kept together, and a figure that keeps its
    // length is replaced in place.
    std::array<char, 1024> stream{};
    std::size_t streamLength = 0;  // 0 until first made
    TransferTotals streamed;       // of the last refresh made, whose figures change only with them
    std::array<std::size_t, summaryFigureCount> streamOffsets{};
};

// Rows 1 to 19 of a freshly cleared screen, from row 1, column 1; the cursor
// ends in column 1 of row 20. `date` is today's date text (ten characters).
void drawFrame(TextConsole& console, std::string_view date);

// Every figure at its place, in yellow; the cursor ends in column 1 of row
// 18. A figure too wide for its field covers what follows it.
void writeFigures(TextConsole& console, ScreenSummary& summary, const TransferTotals& totals);

// The same refresh where the screen is seen only when the display is brought
// up to date: the figures wait for writeWaitingFigures, which writes the last
// refresh. A waiting text is written early only when the next text of the
// same figure is shorter. That leaves the screen exactly as writing every
// refresh would: each text covers its field and the cells right after it, so
// the last text to cover a cell is one whose successor of the same figure is
// shorter, or one of the last refresh; the early write comes before every
// later text in the order of writing every refresh, and no text reaches the
// end of a row.
void deferFigures(TextConsole& console, ScreenSummary& summary, const TransferTotals& totals);
// Before a batch of records whose refreshes deferFigures will make, from the
// totals `start` before it: each figure's plain values over the batch lie
// within its reach (record_bounds.h), and where that lies between the values
// known to keep the length of its waiting text, no refresh of the batch can
// change the figure's length. Such figures are not looked at in the batch,
// as they would be passed over anyway. True where that holds for all of
// them: then no refresh of the batch writes anything, and its last one
// alone leaves the summary as all of them would.
bool prepareForBatch(ScreenSummary& summary, const TransferTotals& start, const RecordBounds& batch);
// Writes the refresh that waits, if any.
void writeWaitingFigures(TextConsole& console, ScreenSummary& summary);

// The bytes a refresh sends to a redirected stream, where placing the cursor
// adds nothing and each line end is CR LF: the same bytes as writing the
// figures one by one. Valid until the next call.
std::string_view streamBytes(ScreenSummary& summary, const TransferTotals& totals);

}  // namespace talwnd
