#include "report/waiting_figures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "report/summary_frame.h"
#include "support/framed_console.h"

namespace talwnd {
namespace {

using testing::framedConsole;
using testing::sampleTotals;

// The same refreshes on two framed screens: one writes every refresh, the
// other waits for the display update as on a terminal.
struct BothWays {
    TextConsole everyRefresh = framedConsole();
    TextConsole waiting = framedConsole();
    ScreenSummary plain;
    ScreenSummary deferred;

    void refresh(const TransferTotals& totals) {
        writeFigures(everyRefresh, plain, totals);
        deferFigures(waiting, deferred, totals);
    }
    void complete() { writeWaitingFigures(waiting, deferred); }
};

// Refreshes that wait for the display update must leave the screen exactly
// as writing each of them would, also where wider texts come and go and leave
// characters behind.
TEST(WaitingFigures, RefreshesLeaveTheSameScreen) {
    BothWays both;
    TransferTotals totals;
    std::uint32_t state = 12345;
    const auto next = [&] { return state = state * 1103515245u + 12345u; };
    for (int i = 0; i < 6000; ++i) {
        if (next() % 256 == 0) totals = TransferTotals{};  // from wide texts back to narrow ones
        const Direction direction = next() % 3 == 0 ? Direction::upload : Direction::download;
        const std::int32_t bytes = static_cast<std::int32_t>(next() % 4 == 0 ? next() : next() % 2000000);
        const auto minutes = static_cast<float>(next() % 4 == 0 ? next() % (next() % 4 == 0 ? 300000000 : 100000) : next() % 10);
        const auto seconds = static_cast<float>(next() % 16 == 0 ? next() % 100000 : next() % 100);
        const double rate = next() % 8 == 0 ? 1e9 / (1 + next() % 7) : static_cast<double>(next() % 30000) / 10;
        addCompletedTransfer(totals, direction, {bytes, minutes, seconds, rate});
        if (next() % 5 == 0) countAbort(totals, direction);
        if (next() % 500 == 0) totals.uploads.aborts = static_cast<float>(next() % 5000);
        both.refresh(totals);
        if (next() % 97 == 0) {
            both.complete();
            ASSERT_EQ(both.waiting.screen.cells, both.everyRefresh.screen.cells) << "after refresh " << i;
        }
    }
    both.complete();
    EXPECT_EQ(both.waiting.screen.cells, both.everyRefresh.screen.cells);
    EXPECT_EQ(both.waiting.screen.row, both.everyRefresh.screen.row);
    EXPECT_EQ(both.waiting.screen.column, both.everyRefresh.screen.column);
}

// A wide text that waits and is followed by a shorter one of the same figure
// must still leave what it covered beyond the shorter text, for every kind of
// figure.
TEST(WaitingFigures, WideTextFollowedByAShorterOne) {
    struct Case {
        const char* figure;
        void (*wide)(TransferTotals&);
    };
    const Case cases[] = {
        {"upload average", [](TransferTotals& t) { t.uploads.rateSum = 123456789.0; }},
        {"download average", [](TransferTotals& t) { t.downloads.rateSum = -98765432.0; }},
        {"upload bytes", [](TransferTotals& t) { t.uploads.bytes = -2000000000; }},
        {"total bytes", [](TransferTotals& t) { t.totalBytes = 123456789; }},
        {"upload minutes", [](TransferTotals& t) { t.uploads.minutes = 12345678.0f; }},
        {"download seconds", [](TransferTotals& t) { t.downloads.seconds = 12345; }},
        {"download aborts", [](TransferTotals& t) { t.downloads.aborts = 123456; }},
    };
    for (const Case& c : cases) {
        BothWays both;
        TransferTotals totals;
        totals.uploads.transfers = 2;
        totals.downloads.transfers = 3;
        totals.uploads.rateSum = 3000;
        totals.downloads.rateSum = 4500;
        for (int i = 0; i < 3; ++i) {
            TransferTotals shown = totals;
            if (i == 1) c.wide(shown);
            both.refresh(shown);
            if (i == 0) both.complete();
        }
        both.complete();
        EXPECT_EQ(both.waiting.screen.cells, both.everyRefresh.screen.cells) << c.figure;
    }
}

// Values on both sides of every digit count, of either sign, and the ones
// that round up to the next digit count: a refresh that waits is passed over
// only where its text has the length of the one before, so every step across
// such a bound, in any order and however many refreshes lie between two
// display updates, must leave the screen as writing each refresh would.
TEST(WaitingFigures, TextsAcrossDigitCounts) {
    std::vector<double> bounds;
    double power = 1;
    for (int k = 0; k <= 10; ++k, power *= 10) {
        for (const double step : {-1.5, -1.0, -0.96, -0.75, -0.5, -0.25, -0.04, 0.0, 0.04, 0.25, 0.5, 1.0, 1.5}) {
            bounds.push_back(power + step);
            bounds.push_back(-(power + step));
        }
    }
    const auto asBytes = [](double value) {
        return static_cast<std::int32_t>(std::clamp(value, -2147483648.0, 2147483647.0));
    };
    BothWays both;
    TransferTotals totals;
    totals.uploads.transfers = 3;
    totals.downloads.transfers = 1;
    std::uint32_t state = 2024;
    const auto next = [&] { return state = state * 1103515245u + 12345u; };
    const auto any = [&] { return bounds[(next() >> 8) % bounds.size()]; };
    for (int i = 0; i < 20000; ++i) {
        switch ((next() >> 8) % 8) {
            case 0: totals.uploads.bytes = asBytes(any()); break;
            case 1: totals.totalBytes = asBytes(any()); break;
            case 2: totals.uploads.minutes = static_cast<float>(any()); break;
            case 3: totals.downloads.seconds = any(); break;
            case 4: totals.uploads.rateSum = any() * 3; break;  // an average a few units off the bound
            case 5: totals.downloads.rateSum = any(); break;
            case 6: totals.downloads.aborts = any(); break;
            default: totals.uploads.transfers = std::fabs(any()); break;
        }
        both.refresh(totals);
        if ((next() >> 8) % 11 == 0) {
            both.complete();
            ASSERT_EQ(both.waiting.screen.cells, both.everyRefresh.screen.cells) << "after refresh " << i;
        }
    }
    both.complete();
    EXPECT_EQ(both.waiting.screen.cells, both.everyRefresh.screen.cells);
}

// Each total on its own changes every figure made from it: a refresh that
// waits and changes only that total leaves the screen as writing it would.
TEST(WaitingFigures, RefreshFollowsEachTotalOnItsOwn) {
    struct Case {
        const char* total;
        void (*change)(TransferTotals&);
    };
    const Case cases[] = {
        {"upload transfers", [](TransferTotals& t) { t.uploads.transfers += 5; }},
        {"upload bytes", [](TransferTotals& t) { t.uploads.bytes += 500; }},
        {"upload aborts", [](TransferTotals& t) { t.uploads.aborts += 1; }},
        {"upload rate sum", [](TransferTotals& t) { t.uploads.rateSum += 700; }},
        {"upload minutes", [](TransferTotals& t) { t.uploads.minutes += 3; }},
        {"upload seconds", [](TransferTotals& t) { t.uploads.seconds += 4; }},
        {"download transfers", [](TransferTotals& t) { t.downloads.transfers += 5; }},
        {"download bytes", [](TransferTotals& t) { t.downloads.bytes += 500; }},
        {"download aborts", [](TransferTotals& t) { t.downloads.aborts += 1; }},
        {"download rate sum", [](TransferTotals& t) { t.downloads.rateSum += 700; }},
        {"download minutes", [](TransferTotals& t) { t.downloads.minutes += 3; }},
        {"download seconds", [](TransferTotals& t) { t.downloads.seconds += 4; }},
        {"total bytes", [](TransferTotals& t) { t.totalBytes += 500; }},
    };
    for (const Case& c : cases) {
        BothWays both;
        TransferTotals totals = sampleTotals();
        totals.downloads.bytes = 4000;
        totals.totalBytes = 16345;
        both.refresh(totals);
        both.complete();
        c.change(totals);
        both.refresh(totals);
        both.complete();
        EXPECT_EQ(both.waiting.screen.cells, both.everyRefresh.screen.cells) << c.total;
    }
}

}  // namespace
}  // namespace talwnd
