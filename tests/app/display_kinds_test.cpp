#include "app/display_kinds.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/program_options.h"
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

bool complete(const DisplayKind& kind) {
    return kind.open && kind.refresh && kind.catchUp && kind.beforeBatch && kind.refreshFolded && kind.summaryAtEnd &&
           kind.summaryAfterReports && kind.reportFailure && kind.summaryWhileFollowing;
}

// What a kind writes beyond the refreshes: the same for a display's kinds
// for a run, for a follow and with refresh workers.
bool writesAlike(const DisplayKind& one, const DisplayKind& other) {
    return one.summaryAtEnd == other.summaryAtEnd && one.summaryAfterReports == other.summaryAfterReports &&
           one.reportFailure == other.reportFailure && one.summaryWhileFollowing == other.summaryWhileFollowing &&
           one.redirected == other.redirected;
}

// Each kind a run can start with, those of the output options among them,
// has every operation and a kind for a follow that writes as it does; an
// output's writers are its own, no other kind's.
TEST(DisplayKinds, EachHasAFollowThatWritesAsItDoesAndEachOutputItsOwnWriters) {
    std::vector<const DisplayKind*> runKinds{&terminalKind, &dumbTerminalKind, &streamKind};
    std::vector<const DisplayKind*> outputs;
    for (const ProgramOption& option : programOptions)
        if (option.output) outputs.push_back(option.output);
    ASSERT_FALSE(outputs.empty());
    runKinds.insert(runKinds.end(), outputs.begin(), outputs.end());
    for (std::size_t i = 0; i < runKinds.size(); ++i) {
        const DisplayKind& kind = *runKinds[i];
        EXPECT_TRUE(complete(kind)) << "kind " << i;
        EXPECT_FALSE(kind.follows) << "kind " << i;
        ASSERT_NE(kind.followed, nullptr) << "kind " << i;
        const DisplayKind& followed = *kind.followed;
        EXPECT_TRUE(complete(followed)) << "kind " << i;
        EXPECT_TRUE(followed.follows) << "kind " << i;
        EXPECT_EQ(followed.followed, nullptr) << "kind " << i;
        EXPECT_EQ(followed.withRefreshWorkers, nullptr) << "kind " << i;
        EXPECT_TRUE(writesAlike(kind, followed)) << "kind " << i;
        EXPECT_NE(followed.open, kind.open) << "kind " << i << ": the follow's end on request";
    }
    for (const DisplayKind* output : outputs)
        for (const DisplayKind* other : runKinds) {
            if (other == output) continue;
            EXPECT_NE(output->summaryAfterReports, other->summaryAfterReports);
            EXPECT_NE(output->summaryWhileFollowing, other->summaryWhileFollowing);
            EXPECT_NE(output->reportFailure, other->reportFailure);
        }
    EXPECT_TRUE(complete(modelOnlyKind));
    ASSERT_EQ(streamKind.withRefreshWorkers, &streamWithRefreshWorkersKind);
    EXPECT_TRUE(complete(streamWithRefreshWorkersKind));
    EXPECT_TRUE(writesAlike(streamKind, streamWithRefreshWorkersKind));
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
