#include "app/display_kinds.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/pseudo_terminal.h"
#include "support/random.h"
#include "report/summary_frame.h"
#include "speed/batch_reach.h"
#include "text/terminal_display.h"

namespace talwnd {
namespace {

std::unique_ptr<LiveSummary> liveSummary(TextConsole& console, const DisplayKind* kind) {
    return std::make_unique<LiveSummary>(LiveSummary{.console = console, .kind = kind, .summary = {}, .pace = {}});
}

TransferTotals afterTransfers(int count) {
    TransferTotals totals;
    for (int i = 0; i < count; ++i) addCompletedTransfer(totals, Direction::upload, {1000, 0, 5, 1650.5});
    return totals;
}

// While refreshes go on, the terminal is brought up to date by the clock
// alone, with nothing else asking for it.
TEST(DisplayKinds, TerminalIsBroughtUpToDateWhileRefreshesGoOn) {
    testing::PseudoTerminal pty(25, 80);
    auto display = std::make_unique<TerminalDisplay>();
    TextConsole console;
    openTerminalDisplay(console, *display, pty.program, pty.program);
    auto live = liveSummary(console, &terminalKind);
    clearScreen(console);
    drawFrame(console, "03-07-1991");
    std::string bytes;
    for (int i = 1; i <= 5000 && bytes.empty(); ++i) {
        refreshSummary(*live, afterTransfers(1 + i % 3));
        ::usleep(200);
        bytes = testing::drain(pty.user, 0);
    }
    EXPECT_NE(bytes.find("\xE2\x95\x94"), std::string::npos);  // the frame corner
    closeDisplay(console);
}

// Bringing the display up to date first writes the refresh that waits for
// it, on every kind of display with a screen model.
TEST(DisplayKinds, UpToDateAfterwardsAsIfEveryRefreshWasWritten) {
    for (const DisplayKind* kind : {&modelOnlyKind, &terminalKind}) {
        TextConsole everyRefresh;
        TextConsole console;
        auto plain = std::make_unique<ScreenSummary>();
        auto live = liveSummary(console, kind);
        for (int i = 1; i <= 300; ++i) {
            writeFigures(everyRefresh, *plain, afterTransfers(i % 7));
            refreshSummary(*live, afterTransfers(i % 7));
        }
        bringDisplayUpToDate(*live);
        EXPECT_EQ(console.screen.cells, everyRefresh.screen.cells);
        EXPECT_EQ(console.screen.row, everyRefresh.screen.row);
    }
}

// A terminal's screen model beside one that every refresh is written to.
struct TerminalBesideEveryRefresh {
    TextConsole everyRefresh;
    TextConsole console;
    std::unique_ptr<ScreenSummary> plain = std::make_unique<ScreenSummary>();
    std::unique_ptr<LiveSummary> live = liveSummary(console, &terminalKind);
};

// Byte sums that wrap below zero and climb back, averages and times that
// overflow their fields and shrink again, with the display brought up to
// date at odd moments: the terminal's refreshes, most of them passed over,
// leave the screen as writing every refresh would.
TEST(DisplayKinds, TerminalAfterWrappingAndShrinkingFigures) {
    TerminalBesideEveryRefresh screens;
    auto& [everyRefresh, console, plain, live] = screens;
    TransferTotals totals;
    std::uint32_t state = 7;
    const auto next = [&] { return state = state * 1664525u + 1013904223u; };
    for (int i = 0; i < 30000; ++i) {
        const Direction direction = next() % 2 ? Direction::upload : Direction::download;
        const auto bytes = static_cast<std::int32_t>(next() % 16 == 0 ? next() : 100000000 + next() % 900000000);
        const double rate = next() % 64 == 0 ? 5e6 : 1000 + next() % 2000;
        addCompletedTransfer(totals, direction, {bytes, static_cast<float>(next() % 4000), static_cast<float>(next() % 60), rate});
        if (next() % 1000 == 0) totals.uploads.minutes = 0;  // a long time text, then a short one
        writeFigures(everyRefresh, *plain, totals);
        refreshSummary(*live, totals);
        if (next() % 499 == 0) {
            bringDisplayUpToDate(*live);
            ASSERT_EQ(console.screen.cells, everyRefresh.screen.cells) << "after refresh " << i;
        }
    }
    bringDisplayUpToDate(*live);
    EXPECT_EQ(console.screen.cells, everyRefresh.screen.cells);
}

// The same in batches of records, each announced with its bounds: the
// figures a batch cannot change in length are passed over in it, a batch
// that changes none is folded into its last refresh, and the screen is still
// that of writing every refresh. Now and then the totals start again from
// zero, so that every figure shrinks.
TEST(DisplayKinds, TerminalPassesOverFiguresABatchKeepsInLength) {
    TerminalBesideEveryRefresh screens;
    auto& [everyRefresh, console, plain, live] = screens;
    TransferTotals totals;
    testing::Random random{11};  // no short cycles in the low bits
    const auto next = [&] { return static_cast<std::uint32_t>(random.next() >> 32); };
    struct Event {
        Direction direction;
        bool abort;
        CompletedTransfer transfer;
    };
    int narrowed = 0;
    int quiet = 0;
    for (int batch = 0; batch < 400; ++batch) {
        if (batch % 97 == 96) totals = {};
        const double rateLevel = std::pow(10.0, batch / 20 % 7);  // averages that grow and shrink past their field
        std::vector<Event> events(1 + next() % (batch % 2 ? 200 : 20));
        RecordBounds bounds;
        for (Event& event : events) {
            event.direction = next() % 2 ? Direction::upload : Direction::download;
            event.abort = next() % 4 == 0;
            DirectionBounds& side = event.direction == Direction::upload ? bounds.uploads : bounds.downloads;
            if (event.abort) {
                ++side.aborts;
                continue;
            }
            const auto bytes = static_cast<std::int32_t>(next() % 64 == 0 ? next() : next() % 10'000'000);
            const double rate = rateLevel * (1 + next() % 2000);
            event.transfer = {bytes, static_cast<float>(next() % 3000), static_cast<float>(next() % 61), rate};
            addTransferToBounds(side, event.transfer);
        }
        const bool folded = live->kind->beforeBatch(*live, totals, bounds) && foldsWithoutOverflow(totals, bounds);
        narrowed += live->summary.lookedAt != everyFigure;
        quiet += folded;
        std::size_t transfersLeft = bounds.uploads.transfers + bounds.downloads.transfers;
        for (const Event& event : events) {
            if (event.abort) {
                countAbort(totals, event.direction);
                continue;
            }
            addCompletedTransfer(totals, event.direction, event.transfer);
            writeFigures(everyRefresh, *plain, totals);
            if (--transfersLeft == 0 || !folded) refreshSummary(*live, totals);
        }
        if (next() % 7 == 0) {
            bringDisplayUpToDate(*live);
            ASSERT_EQ(console.screen.cells, everyRefresh.screen.cells) << "after batch " << batch;
        }
    }
    bringDisplayUpToDate(*live);
    EXPECT_EQ(console.screen.cells, everyRefresh.screen.cells);
    EXPECT_GT(narrowed, 200);
    EXPECT_GT(quiet, 20);
}

}  // namespace
}  // namespace talwnd
