#include "report/screen_summary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "text/cp437.h"

namespace talwnd {
namespace {

// A row as the user reads it, in UTF-8, without trailing blanks.
std::string rowText(const TextConsole& console, int row) {
    std::string text;
    std::string pending;
    for (const Cell& cell : console.screen.cells[static_cast<std::size_t>(row - 1)]) {
        if (cell.character == ' ') {
            pending += ' ';
            continue;
        }
        text += pending;
        pending.clear();
        text += utf8OfCp437(cell.character);
    }
    return text;
}

// A row's colours, one letter a written cell: R red, Y yellow, C cyan,
// B brown; "." for the light grey of the cleared screen. Trailing dots left
// out.
std::string rowColours(const TextConsole& console, int row) {
    std::string letters;
    for (const Cell& cell : console.screen.cells[static_cast<std::size_t>(row - 1)]) {
        EXPECT_EQ(cell.background, 0);
        switch (cell.foreground) {
            case 4: letters += 'R'; break;
            case 14: letters += 'Y'; break;
            case 3: letters += 'C'; break;
            case 6: letters += 'B'; break;
            case 7: letters += '.'; break;
            default: letters += '?';
        }
    }
    return letters.substr(0, letters.find_last_not_of('.') + 1);
}

std::string times(int count, const std::string& piece) {
    std::string text;
    for (int i = 0; i < count; ++i) text += piece;
    return text;
}

std::string letters(int count, char letter) { return std::string(static_cast<std::size_t>(count), letter); }

TextConsole framed() {
    TextConsole console;
    clearScreen(console);
    drawFrame(console, "03-07-1991");
    return console;
}

TEST(ScreenSummary, FrameRowsAndColours) {
    const std::string margin = "     ";
    const std::string emptyRow = margin + "║" + times(66, " ") + "║";
    const std::string plainRow = letters(73, 'R');
    const std::string labelColours = letters(7, 'R') + letters(65, 'B') + "R";
    const struct {
        std::string text;
        std::string colours;
    } rows[] = {
        {"", "R"},
        {"", "R"},
        {margin + "╔" + times(13, "═") + "╗", letters(20, 'R')},
        {margin + "║  03-07-1991 ║", letters(8, 'R') + letters(10, 'Y') + "RR"},
        {margin + "╠" + times(13, "═") + "╩" + times(52, "═") + "╗", plainRow},
        {margin + "║ Tallowind V1.0" + times(51, " ") + "║", letters(6, 'R') + letters(66, 'C') + "R"},
        {margin + "╠" + times(66, "═") + "╣", plainRow},
        {emptyRow, plainRow},
        {margin + "║ Uploads:       Bytes:              Aborts:      Avg bps:         ║", labelColours},
        {emptyRow, plainRow},
        {margin + "║ Dnloads:       Bytes:              Aborts:      Avg bps:         ║", labelColours},
        {margin + "╟" + times(66, "─") + "╢", plainRow},
        {emptyRow, plainRow},
        {margin + "║   Total:       Bytes:              Aborts:      Avg bps:         ║",
         letters(9, 'R') + letters(63, 'B') + "R"},
        {margin + "╠" + times(66, "═") + "╣", plainRow},
        {emptyRow, plainRow},
        {margin + "║ Total Transfer Time:            (Uploads)            (Downloads) ║", labelColours},
        {emptyRow, plainRow},
        {margin + "╚" + times(66, "═") + "╝", plainRow},
    };
    const TextConsole console = framed();
    for (int row = 1; row <= 19; ++row) {
        EXPECT_EQ(rowText(console, row), rows[row - 1].text) << "row " << row;
        EXPECT_EQ(rowColours(console, row), rows[row - 1].colours) << "row " << row;
    }
    for (int row = 20; row <= 25; ++row) EXPECT_EQ(rowColours(console, row), "") << "row " << row;
    EXPECT_EQ(console.screen.row, 20);
    EXPECT_EQ(console.screen.column, 1);
    EXPECT_EQ(console.screen.foreground, 4);
}

TransferTotals sampleTotals() {
    TransferTotals totals;
    totals.uploads = {3, 12345, 1, 4951.5, 12, 7};
    totals.downloads = {1234, 2147483647, 20, 2345.5 * 1234, 65, 59};
    totals.totalBytes = -2147471304;  // the sum, modulo 2^32
    return totals;
}

TEST(ScreenSummary, FiguresAtTheirPlaces) {
    TextConsole console = framed();
    ScreenSummary summary;
    writeFigures(console, summary, sampleTotals());
    EXPECT_EQ(rowText(console, 9),
              "     ║ Uploads:     3 Bytes:      12,345  Aborts:   1  Avg bps:  1650.5 ║");
    EXPECT_EQ(rowText(console, 11),
              "     ║ Dnloads: 1,234 Bytes:  %2,147,483,647orts:  20  Avg bps:  2345.5 ║");
    EXPECT_EQ(rowText(console, 14),
              "     ║   Total: 1,237 Bytes:  %-2,147,471,304rts:  21  Avg bps:  1998.0 ║");
    EXPECT_EQ(rowText(console, 17),
              "     ║ Total Transfer Time:     12: 7  (Uploads)     65:59  (Downloads) ║");
    // Figures in yellow over the brown labels' blanks; "Bytes:" and the
    // first columns of "Aborts:" covered on the download and total rows.
    EXPECT_EQ(rowColours(console, 9), letters(7, 'R') + letters(8, 'B') + letters(6, 'Y') + letters(9, 'B') +
                                          letters(10, 'Y') + letters(10, 'B') + letters(3, 'Y') +
                                          letters(11, 'B') + letters(7, 'Y') + "BR");
    EXPECT_EQ(rowColours(console, 11), letters(7, 'R') + letters(8, 'B') + letters(6, 'Y') + letters(9, 'B') +
                                           letters(14, 'Y') + letters(6, 'B') + letters(3, 'Y') +
                                           letters(11, 'B') + letters(7, 'Y') + "BR");
    EXPECT_EQ(console.screen.row, 18);
    EXPECT_EQ(console.screen.column, 1);
    EXPECT_EQ(console.screen.foreground, 14);
    for (const int row : {1, 3, 4, 5, 6, 7, 8, 10, 12, 13, 15, 16, 18, 19})
        EXPECT_EQ(rowText(console, row), rowText(framed(), row)) << "row " << row;
}

TEST(ScreenSummary, UploadsOnlyShowAZeroDownloadAverageAndHalfTheUploadOne) {
    TransferTotals totals;
    totals.uploads = {2, 2000, 0, 601, 0, 30};
    totals.totalBytes = 2000;
    TextConsole console = framed();
    ScreenSummary summary;
    writeFigures(console, summary, totals);
    EXPECT_EQ(rowText(console, 9).substr(rowText(console, 9).find("Avg bps:"), 16), "Avg bps:   300.5");
    EXPECT_EQ(rowText(console, 11).substr(rowText(console, 11).find("Avg bps:"), 16), "Avg bps:     0.0");
    EXPECT_EQ(rowText(console, 14).substr(rowText(console, 14).find("Avg bps:"), 16), "Avg bps:   150.3");
}

TEST(ScreenSummary, OverflowingFigureCoversTheNextLabel) {
    TransferTotals totals;
    totals.uploads.transfers = 1234567;
    totals.uploads.aborts = 123456789.0f;
    totals.uploads.rateSum = 1234567.0 * 2147483647.0;
    TextConsole console = framed();
    ScreenSummary summary;
    writeFigures(console, summary, totals);
    EXPECT_EQ(rowText(console, 9),
              "     ║ Uploads:%1,234,567es:           0  Aborts: % 12E+07 bps: % 2147.5D+06");
}

// The same refreshes on two framed screens: one writes every refresh, the
// other waits for the display update as on a terminal.
struct BothWays {
    TextConsole everyRefresh = framed();
    TextConsole waiting = framed();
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
TEST(ScreenSummary, WaitingRefreshesLeaveTheSameScreen) {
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
TEST(ScreenSummary, WaitingWideTextFollowedByAShorterOne) {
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
TEST(ScreenSummary, WaitingTextsAcrossDigitCounts) {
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
TEST(ScreenSummary, WaitingRefreshFollowsEachTotalOnItsOwn) {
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
