/*
 * Pins down the empty frame, row by row, before any figure is written into it. One table holds the
 * text and the colour letters of rows 1 to 19, and the loop compares both with a fresh framed
 * console. The checks after it cover the rows below the frame and the cursor and colour left for
 * whatever is written next.
 */
#include "report/summary_frame.h"

#include <gtest/gtest.h>

#include <string>

#include "support/framed_console.h"
#include "support/screen_rows.h"

namespace talwnd {
namespace {

using testing::framedConsole;
using testing::rowColours;

// The rows as the user reads them.
std::string rowText(const TextConsole& console, int row) { return testing::rowGlyphs(console, row); }

// Takes a string, not a char, because a box-drawing character is several bytes in UTF-8.
std::string times(int count, const std::string& piece) {
    std::string text;
    for (int i = 0; i < count; ++i) text += piece;
    return text;
}

// The count must not be negative: the cast would turn it into a length that std::string refuses by
// throwing.
std::string letters(int count, char letter) { return std::string(static_cast<std::size_t>(count), letter); }

TEST(SummaryFrame, RowsAndColours) {
    const std::string margin = "     ";
    const std::string emptyRow = margin + "║" + times(66, " ") + "║";
    const std::string plainRow = letters(73, 'R');
    // Margin, border and one blank make the first 7; with 65 label columns and the right border
    // that is 73, as in plainRow. The "Total:" row starts its label two columns later, hence 9 and
    // 63 there.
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
    const TextConsole console = framedConsole();
    // Screen rows count from 1 and the table from 0, so a row added to the table needs the bound
    // raised too.
    for (int row = 1; row <= 19; ++row) {
        EXPECT_EQ(rowText(console, row), rows[row - 1].text) << "row " << row;
        EXPECT_EQ(rowColours(console, row), rows[row - 1].colours) << "row " << row;
    }
    // Rows 1 and 2 also read as empty text but hold one coloured cell; these must hold none.
    for (int row = 20; row <= 25; ++row) EXPECT_EQ(rowColours(console, row), "") << "row " << row;
    EXPECT_EQ(console.screen.row, 20);
    EXPECT_EQ(console.screen.column, 1);
    EXPECT_EQ(console.screen.foreground, 4);
}

}  // namespace
}  // namespace talwnd
