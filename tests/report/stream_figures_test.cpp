#include "report/stream_figures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "support/derived_figures.h"
#include "support/scratch_directory.h"
#include "support/stream_console.h"
#include "text/numeric_field.h"

namespace talwnd {
namespace {

using testing::combinedAborts;
using testing::combinedAverageRate;
using testing::combinedTransfers;
using testing::downloadAverageRate;
using testing::uploadAverageRate;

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
    field(formatNumericField(countFormat, t.uploads.transfers));
    field(formatNumericField(countFormat, t.downloads.transfers));
    field(formatNumericField(byteFormat, t.uploads.bytes));
    field(formatNumericField(byteFormat, t.downloads.bytes));
    field(formatNumericField(abortFormat, t.uploads.aborts));
    field(formatNumericField(abortFormat, t.downloads.aborts));
    field(formatNumericField(rateFormat, uploadAverageRate(t)));
    field(formatNumericField(rateFormat, downloadAverageRate(t)));
    field(formatNumericField(countFormat, combinedTransfers(t)));
    field(formatNumericField(byteFormat, t.totalBytes));
    field(formatNumericField(abortFormat, combinedAborts(t)));
    field(formatNumericField(rateFormat, combinedAverageRate(t)));
    field(formatNumericField(minutesFormat, t.uploads.minutes));
    bytes += ':';
    field(formatNumericField(secondsFormat, t.uploads.seconds));
    field(formatNumericField(minutesFormat, t.downloads.minutes));
    bytes += ':';
    field(formatNumericField(secondsFormat, t.downloads.seconds));
    return bytes;
}

// A redirected stream that refreshes are written to, beside the bytes they
// must give it.
struct CheckedStream {
    StreamConsole stream;
    ScreenSummary summary;
    TransferTotals totals;
    std::string expected;

    void refresh() {
        writeText(stream.console, streamBytes(summary, totals));
        expected += expectedRefresh(totals);
    }
    std::string written() { return closeStreamConsole(stream); }
};

// Refreshes whose figures change value and width, some unchanged between
// refreshes, give the stream exactly their bytes.
TEST(StreamFigures, EveryRefreshAddsItsFigures) {
    ScratchDirectory scratch;
    CheckedStream checked;
    TransferTotals& totals = checked.totals;
    std::uint32_t state = 99;
    const auto next = [&] { return state = state * 1664525u + 1013904223u; };
    for (int i = 0; i < 2000; ++i) {
        if (next() % 3 != 0) {
            const std::int32_t bytes = static_cast<std::int32_t>(next() % 8 == 0 ? next() : next() % 5000);
            addCompletedTransfer(totals, next() % 2 ? Direction::upload : Direction::download,
                                 {bytes, static_cast<float>(next() % 3), static_cast<float>(next() % 70),
                                  static_cast<double>(next() % 40000) / 10});
        }
        if (next() % 7 == 0) countAbort(totals, Direction::upload);
        checked.refresh();
    }
    EXPECT_EQ(checked.written(), checked.expected);
}

// Averages whose plain quotient lies on, just beside and near the half of a
// unit of their last place, from a single upload up to many, positive and
// negative, and small enough or too large for the shortcut that keeps a text
// from the plain quotient: the stream gets exactly the texts of the exact
// averages.
TEST(StreamFigures, AveragesAtTheHalvesOfTheirLastPlace) {
    ScratchDirectory scratch;
    CheckedStream checked;
    TransferTotals& totals = checked.totals;
    for (const double transfers : {1.0, 3.0, 7.0, 1000.0, 999999.0, 3e12}) {
        for (const double half : {1650.05, 0.05, -3.45, 83886.05, 838860.75, 99999.95, 1e7 + 0.05}) {
            for (const double offset : {0.0, 1e-12, -1e-12, 1e-8, -1e-8, 1e-6, -1e-6, 1e-3, -0.049}) {
                totals.uploads.transfers = transfers;
                totals.uploads.rateSum = (half + offset) * transfers;
                totals.downloads.transfers = transfers + 1;
                totals.downloads.rateSum = std::nextafter(totals.uploads.rateSum, 0.0) * (transfers + 1) / transfers;
                checked.refresh();
                totals.uploads.rateSum = std::nextafter(totals.uploads.rateSum, INFINITY);
                checked.refresh();
            }
        }
    }
    // Plain and exact quotients a unit of a double's last place apart, on
    // either side of a half, each after the text of the plain one's rounding.
    struct Straddle {
        double transfers, rateSum, textBefore;
    };
    for (const Straddle& s : {Straddle{5463, 546026.84999999998, 100.0}, Straddle{5463, 6743800.3499999996, 1234.5},
                              Straddle{2275, 37878.749999999993, 16.6}}) {
        ASSERT_NE(s.rateSum / s.transfers, averageRate(s.rateSum, s.transfers));
        totals.uploads.transfers = s.transfers;
        totals.uploads.rateSum = s.textBefore * s.transfers;
        checked.refresh();
        totals.uploads.rateSum = s.rateSum;
        checked.refresh();
    }
    EXPECT_EQ(checked.written(), checked.expected);
}

// Counts that go up by one from just below every carry into a new digit, a
// new mark, the "%" of a text too wide and the exponent form, and that also
// step by other amounts, back down and below zero, give the stream exactly
// their bytes: a text is carried on from the one before, or kept for a value
// with the same units of its last place, only where that gives the same text.
TEST(StreamFigures, CountsSteppingAcrossEveryCarry) {
    ScratchDirectory scratch;
    CheckedStream checked;
    TransferTotals& totals = checked.totals;
    double power = 1;
    for (int k = 0; k <= 11; ++k, power *= 10) {
        for (const double start : {power - 3, power - 0.5, -power - 2}) {
            totals.uploads.transfers = start;
            totals.downloads.aborts = start;
            totals.downloads.minutes = start;
            totals.uploads.minutes = static_cast<float>(start);
            totals.uploads.bytes = static_cast<std::int32_t>(std::fmod(start, 2147483648.0));
            checked.refresh();
            for (int step = 0; step < 5; ++step) {
                totals.uploads.transfers += 1;
                totals.downloads.aborts += step == 3 ? 2 : 1;
                totals.downloads.minutes += 1;
                totals.uploads.minutes += 1;
                totals.uploads.bytes += 1;
                checked.refresh();
            }
            totals.uploads.transfers = start;  // back to the last text made in full
            totals.downloads.aborts = start;
            checked.refresh();
        }
    }
    EXPECT_EQ(checked.written(), checked.expected);
}

}  // namespace
}  // namespace talwnd
