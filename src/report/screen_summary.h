#pragma once
// The summary the user watches during a run: a red double-line frame with
// today's date, the title and the labels, drawn once, and sixteen yellow
// figures inside it, rewritten after every completed transfer.

#include <array>
#include <string_view>

#include "log/transfer_totals.h"
#include "text/short_text.h"
#include "text/text_console.h"

namespace talwnd {

inline constexpr int summaryFigureCount = 16;

// What the summary remembers between refreshes so as to skip work nobody
// sees: each figure's last value and text, and, where the screen is seen only
// when the display is brought up to date, the refresh that waits for it.
// A direction's average rate with the sums it was made from.
struct RememberedAverage {
    double rateSum = 0;
    double transfers = 0;
    double average = 0;
};

struct ScreenSummary {
    bool deferring = false;  // set for a terminal; a redirected stream sees every byte
    bool pending = false;
    TransferTotals latest;
    // While deferring: each figure's value in the refresh that waits.
    std::array<double, summaryFigureCount> waitingValues{};
    std::array<bool, summaryFigureCount> waitingWritten{};  // already on the screen
    // Only the direction of the last transfer changes its average.
    RememberedAverage uploadAverage;
    RememberedAverage downloadAverage;
    std::array<double, summaryFigureCount> values{};  // exact, whatever the figure's kind
    std::array<ShortText, summaryFigureCount> texts{};
    std::array<bool, summaryFigureCount> known{};
    // On a redirected stream a refresh is only its bytes: every figure's text
    // with its line end. They are kept together, and a figure that keeps its
    // length is replaced in place.
    std::array<char, 1024> stream{};
    std::size_t streamLength = 0;  // 0 until first made
    std::array<std::size_t, summaryFigureCount> streamOffsets{};
};

// Rows 1 to 19 of a freshly cleared screen, from row 1, column 1; the cursor
// ends in column 1 of row 20. `date` is today's date text (ten characters).
void drawFrame(TextConsole& console, std::string_view date);

// Every figure at its place, in yellow; the cursor ends in column 1 of row
// 18. A figure too wide for its field covers what follows it.
//
// While deferring, the figures wait for completeRefresh, which writes the
// last refresh. A waiting text is written early only when a later text of the
// same figure is shorter, so that what it covered beyond the shorter one
// stays as it would. That leaves the screen exactly as writing every refresh
// would: each figure's own field is rewritten by every refresh, the cells a
// longer text covers beyond it belong to that figure alone (except where the
// minutes and the seconds could both be too wide: then both are written at
// once), and no text reaches the end of a row.
void refreshFigures(TextConsole& console, ScreenSummary& summary, const TransferTotals& totals);
// Writes the refresh that waits, if any.
void completeRefresh(TextConsole& console, ScreenSummary& summary);

}  // namespace talwnd
