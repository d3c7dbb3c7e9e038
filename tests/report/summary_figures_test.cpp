/*
 * Checks the text, place and colours of the figures that writeFigures puts on a screen already
 * holding the frame. Each test starts from a fresh framed console and a new ScreenSummary, writes
 * one set of totals and compares rows, or cuts of them, with literal text. The labels belong to
 * the frame, so a figure wider than its field shows up as label characters lost.
 */
#include "report/screen_summary.h"

#include <gtest/gtest.h>

#include <string>

#include "report/summary_frame.h"
#include "support/framed_console.h"
#include "support/screen_rows.h"

namespace talwnd {
namespace {

using testing::framedConsole;
using testing::sampleTotals;
using testing::rowColours;

// The rows as the user reads them.
std::string rowText(const TextConsole& console, int row) { return testing::rowGlyphs(console, row); }

std::string letters(int count, char letter) { return std::string(static_cast<std::size_t>(count), letter); }

TEST(SummaryFigures, FiguresAtTheirPlaces) {
    TextConsole console = framedConsole();
    ScreenSummary summary;
    writeFigures(console, summary, sampleTotals());
    EXPECT_EQ(rowText(console, 9),
              "     ║ Uploads:     3 Bytes:      12,345  Aborts:   1  Avg bps:  1650.5 ║");
    EXPECT_EQ(rowText(console, 11),
              "     ║ Dnloads: 1,234 Bytes:  %2,147,483,647orts:  20  Avg bps:  2345.5 ║");
    // The total bytes wrap at 32 bits: 12,345 + 2,147,483,647 = 2,147,495,992, less 4,294,967,296
    // gives -2,147,471,304. The average is the plain mean of the two above it, (1650.5 + 2345.5) /
    // 2 = 1998.0, not weighted by transfers.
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
        EXPECT_EQ(rowText(console, row), rowText(framedConsole(), row)) << "row " << row;
}

TEST(SummaryFigures, UploadsOnlyShowAZeroDownloadAverageAndHalfTheUploadOne) {
    TransferTotals totals;
    // A rate sum of 601 over 2 transfers averages 300.5. Its mean with the downloads' 0.0 is
    // 150.25, and that half rounds away from zero to 150.3.
    totals.uploads = {2, 2000, 0, 601, 0, 30};
    totals.totalBytes = 2000;
    TextConsole console = framedConsole();
    ScreenSummary summary;
    writeFigures(console, summary, totals);
    EXPECT_EQ(rowText(console, 9).substr(rowText(console, 9).find("Avg bps:"), 16), "Avg bps:   300.5");
    EXPECT_EQ(rowText(console, 11).substr(rowText(console, 11).find("Avg bps:"), 16), "Avg bps:     0.0");
    EXPECT_EQ(rowText(console, 14).substr(rowText(console, 14).find("Avg bps:"), 16), "Avg bps:   150.3");
}

TEST(SummaryFigures, OverflowingFigureCoversTheNextLabel) {
    TransferTotals totals;
    totals.uploads.transfers = 1234567;
    totals.uploads.aborts = 123456789.0f;
    // The product, about 2.65e15, stays below 2^53 and is exact, so dividing by the transfers
    // gives back 2147483647.
    totals.uploads.rateSum = 1234567.0 * 2147483647.0;
    TextConsole console = framedConsole();
    ScreenSummary summary;
    writeFigures(console, summary, totals);
    // Ten characters in the six-column transfers field also cover a blank and "Byt". The average's
    // twelve run past the right border, which is why the expected row ends without one.
    EXPECT_EQ(rowText(console, 9),
              "     ║ Uploads:%1,234,567es:           0  Aborts: % 12E+07 bps: % 2147.5D+06");
}

}  // namespace
}  // namespace talwnd
