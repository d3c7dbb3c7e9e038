/*
 * Refreshes a summary 2000 times onto a redirected stream and compares all that arrived with a
 * text built beside it. Both sides start from the same running totals: refreshSummary writes them
 * through the console, expectedRefresh formats them field by field. The comparison comes once,
 * after the console is closed, so a missing, extra or misplaced byte from any refresh fails it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "report/figure_showing.h"
#include "support/scratch_directory.h"
#include "support/stream_console.h"
#include "text/numeric_field.h"

namespace talwnd {
namespace {

using testing::closeStreamConsole;
using testing::ScratchDirectory;
using testing::StreamConsole;

// What one refresh must add to a redirected stream: each figure's field text
// and CR LF, the seconds after a ":".
std::string expectedRefresh(const TransferTotals& t) {
    std::string bytes;
    const auto field = [&](const ShortText& text) {
        bytes += text.view();
        bytes += "\r\n";
    };
    // The order is part of what is checked: uploads before downloads, then the combined figures,
    // then the times.
    field(formatNumericField(countField, t.uploads.transfers));
    field(formatNumericField(countField, t.downloads.transfers));
    field(formatNumericField(byteField, t.uploads.bytes));
    field(formatNumericField(byteField, t.downloads.bytes));
    field(formatNumericField(abortField, t.uploads.aborts));
    field(formatNumericField(abortField, t.downloads.aborts));
    field(formatNumericField(rateField, uploadAverageRate(t)));
    field(formatNumericField(rateField, downloadAverageRate(t)));
    field(formatNumericField(countField, combinedTransfers(t)));
    field(formatNumericField(byteField, t.totalBytes));
    field(formatNumericField(abortField, combinedAborts(t)));
    field(formatNumericField(rateField, combinedAverageRate(t)));
    field(formatNumericField(minutesField, t.uploads.minutes));
    // The colon comes after the line end of the minutes, so it opens the line that holds the
    // seconds.
    bytes += ':';
    field(formatNumericField(secondsField, t.uploads.seconds));
    field(formatNumericField(minutesField, t.downloads.minutes));
    bytes += ':';
    field(formatNumericField(secondsField, t.downloads.seconds));
    return bytes;
}

// Refreshes whose figures change value and width, some unchanged between
// refreshes, give the stream exactly their bytes.
TEST(ScreenSummaryStream, EveryRefreshAddsItsFigures) {
    ScratchDirectory scratch;
    StreamConsole stream;
    ShownSummary shown;
    shown.showing = &figuresOnStream;
    TransferTotals totals;
    std::string expected;
    std::uint32_t state = 99;
    const auto next = [&] { return state = state * 1664525u + 1013904223u; };
    for (int i = 0; i < 2000; ++i) {
        if (next() % 3 != 0) {
            // A full 32-bit draw can turn negative in the cast and makes the byte figures jump in
            // width; the other draws stay below 5000.
            const std::int32_t bytes = static_cast<std::int32_t>(next() % 8 == 0 ? next() : next() % 5000);
            addCompletedTransfer(totals, next() % 2 ? Direction::upload : Direction::download,
                                 {bytes, static_cast<float>(next() % 3), static_cast<float>(next() % 70),
                                  static_cast<double>(next() % 40000) / 10});
        }
        if (next() % 7 == 0) countAbort(totals, Direction::upload);
        // Runs also in rounds that changed no total, because unchanged figures must reach the
        // stream again.
        refreshSummary(stream.console, shown, totals);
        expected += expectedRefresh(totals);
    }
    EXPECT_EQ(closeStreamConsole(stream), expected);
}

}  // namespace
}  // namespace talwnd
