/*
 * Checks the escape sequences made from a console's screen without a real terminal. Text goes into
 * a TextConsole, renderChanges compares its screen with a TerminalView and fills an OutputBuffer,
 * and the bytes are matched exactly or fed to a TerminalEmulator. The view carries what the
 * terminal is believed to show from one refresh to the next, so successive refreshes of one
 * terminal must use the same view, and their bytes must be fed in order. The later tests cover
 * where the cursor goes when the display is left, and the note for a small terminal.
 */
#include "text/terminal_renderer.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "support/terminal_emulator.h"
#include "text/cp437.h"

namespace talwnd {
namespace {

using testing::TerminalEmulator;

// The buffer is new for each call, so the result holds the bytes of this refresh alone, while the
// view keeps its changes for the next. The bytes are copied because the buffer ends with the call.
std::string render(const TextConsole& console, TerminalView& view) {
    OutputBuffer out;
    renderChanges(console.screen, view, out);
    return std::string(out.view());
}

// Gives a view that knows nothing yet of the terminal's contents, so its first refresh hides the
// cursor and sends a whole colour set. A test that wants the terminal erased as well sets
// clearFirst itself.
TerminalView viewOfSize(int rows, int columns, bool colour = true) {
    TerminalView view;
    view.rows = rows;
    view.columns = columns;
    view.colour = colour;
    return view;
}

// The PC palette as the terminal's SGR foreground codes.
constexpr int sgrOfPc[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};

// The emulated terminal shows the model's cells, wherever both have them,
// except its bottom-right cell.
void expectShowsModel(const TerminalEmulator& terminal, const Screen& screen) {
    for (int row = 1; row <= std::min(terminal.rows, screenRows); ++row)
        for (int column = 1; column <= std::min(terminal.columns, screenColumns); ++column) {
            // This is the terminal's corner, not the model's: at 25 x 80 cell 25,80 is skipped,
            // but at 50 x 132 it is compared. The renderer leaves the corner out because writing
            // there can make a terminal wrap or scroll.
            if (row == terminal.rows && column == terminal.columns) continue;
            const Cell& cell = screen.cells[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
            const auto& shown = terminal.at(row, column);
            ASSERT_EQ(shown.glyph, utf8OfCp437(cell.character)) << row << "," << column;
            // The mask drops the blink bit: foreground 20 is 16 + 4 and shows as colour 4, code
            // 31.
            ASSERT_EQ(shown.foreground, sgrOfPc[cell.foreground & 15]) << row << "," << column;
            // Background codes lie ten above the foreground ones, and only eight exist: 12 & 7 is
            // 4, foreground code 31, so background 41.
            ASSERT_EQ(shown.background, 40 + sgrOfPc[cell.background & 7] - 30) << row << "," << column;
        }
}

void drawSample(TextConsole& console) {
    clearScreen(console);
    setColour(console, 4, 0, 0);
    writeLine(console, "\xC9\xCD\xCD\xBB");
    setColour(console, 14, 0, 0);
    placeCursor(console, 9, 16);
    writeText(console, "     1");
    setColour(console, 3, 0, 0);
    // Ten characters from column 70 end at column 79, so the text stays clear of the last column
    // and the cursor is left at 25,80.
    placeCursor(console, 25, 70);
    writeText(console, "bottom row");
}

TEST(TerminalRenderer, FirstRefreshAfterClearErasesAndDrawsEveryCell) {
    TextConsole console;
    clearScreen(console);
    setColour(console, 4, 0, 0);
    writeText(console, "ab");
    TerminalView view = viewOfSize(2, 3);
    view.clearFirst = true;
    // The attributes are reset before the erase, so the erased area takes the terminal's own
    // colours. The blank after "ab" differs only in foreground, hence the lone 37, and the second
    // row needs no colour at all. That row gets two blanks, not three, because its third cell is
    // the bottom-right corner.
    EXPECT_EQ(render(console, view),
              "\x1b[?25l\x1b[0m\x1b[2J"
              "\x1b[1;1H\x1b[0;31;40mab\x1b[37m "
              "\x1b[2;1H  ");
}

TEST(TerminalRenderer, LaterRefreshesWriteOnlyTheChangedCells) {
    TextConsole console;
    drawSample(console);
    TerminalView view;
    view.rows = 25;
    render(console, view);
    // With nothing changed even the sequence that hides the cursor is left out.
    EXPECT_EQ(render(console, view), "");
    setColour(console, 14, 0, 0);
    placeCursor(console, 9, 20);
    writeText(console, "23");
    placeCursor(console, 11, 5);
    writeText(console, "\xCD");
    // Column 21 held the sample's "1" and column 20 a blank, so both cells change and one cursor
    // move serves them. The last colours sent were the bottom row's 36 on 40, so only the
    // foreground follows. The second move needs no colour, and \xCD leaves as three bytes of
    // UTF-8.
    EXPECT_EQ(render(console, view), "\x1b[9;20H\x1b[93m23\x1b[11;5H\xE2\x95\x90");
}

TEST(TerminalRenderer, PcColoursBecomeTheirAnsiCodes) {
    const struct {
        int foreground;
        int background;
        const char* sequence;
    } cases[] = {
        {0, 0, "0;30;40"},  {1, 0, "0;34;40"},  {2, 0, "0;32;40"},  {3, 0, "0;36;40"},
        {4, 0, "0;31;40"},  {5, 0, "0;35;40"},  {6, 0, "0;33;40"},  {7, 0, "0;37;40"},
        {8, 0, "0;90;40"},  {9, 0, "0;94;40"},  {10, 0, "0;92;40"}, {11, 0, "0;96;40"},
        {12, 0, "0;91;40"}, {13, 0, "0;95;40"}, {14, 0, "0;93;40"}, {15, 0, "0;97;40"},
        {7, 1, "0;37;44"},  {7, 4, "0;37;41"},  {7, 6, "0;37;43"},  {7, 12, "0;37;41"},
        {20, 0, "0;5;31;40"}, {30, 0, "0;5;93;40"},
    };
    for (const auto& c : cases) {
        TextConsole console;
        setColour(console, c.foreground, c.background, 0);
        writeText(console, "x");
        // Two columns, because the second is the bottom-right corner and is never written: the
        // output ends with the "x". A new view for each case makes the renderer send the whole
        // set.
        TerminalView view = viewOfSize(1, 2);
        EXPECT_EQ(render(console, view), std::string("\x1b[?25l\x1b[1;1H\x1b[") + c.sequence + "mx")
            << c.foreground << " on " << c.background;
    }
}

// From known colours only what changes is sent; blinking on either side
// takes the whole set, which resets every attribute.
TEST(TerminalRenderer, AColourChangeSendsOnlyWhatChanges) {
    const struct {
        int foreground;
        int background;
        const char* before;  // the whole set of the first cell's colours
        int nextForeground;
        int nextBackground;
        // A complete sequence, or empty when nothing is to be sent, whereas `before` holds only
        // the parameters.
        const char* change;
    } cases[] = {
        {7, 0, "0;37;40", 14, 0, "\x1b[93m"},
        {7, 0, "0;37;40", 7, 1, "\x1b[44m"},
        {7, 0, "0;37;40", 4, 6, "\x1b[31;43m"},
        {7, 0, "0;37;40", 7, 8, ""},  // background 8 shows as 0
        {7, 0, "0;37;40", 20, 0, "\x1b[0;5;31;40m"},
        {20, 0, "0;5;31;40", 4, 0, "\x1b[0;31;40m"},
        {20, 0, "0;5;31;40", 17, 0, "\x1b[0;5;34;40m"},
    };
    for (const auto& c : cases) {
        TextConsole console;
        setColour(console, c.foreground, c.background, 0);
        writeText(console, "x");
        setColour(console, c.nextForeground, c.nextBackground, 0);
        writeText(console, "y");
        // The third column is the corner that stays unwritten, so "x" and "y" are the only cells
        // sent.
        TerminalView view = viewOfSize(1, 3);
        EXPECT_EQ(render(console, view), std::string("\x1b[?25l\x1b[1;1H\x1b[") + c.before + "mx" + c.change + "y")
            << c.foreground << " on " << c.background << " to " << c.nextForeground << " on " << c.nextBackground;
    }
}

TEST(TerminalRenderer, NoColourSendsNoAttributes) {
    TextConsole console;
    drawSample(console);
    TerminalView view = viewOfSize(25, 80, false);
    view.clearFirst = true;
    // One buffer takes both calls, so the checks below see the bytes in the order a terminal
    // would.
    OutputBuffer out;
    renderChanges(console.screen, view, out);
    renderCursorShown(console.screen, view, out);
    const std::string bytes(out.view());
    EXPECT_FALSE(std::regex_search(bytes, std::regex("\x1b\\[[0-9;]*m")));
    // Six bytes hide the cursor and four erase the screen; the reset that stands between them with
    // colour must be missing.
    EXPECT_EQ(bytes.substr(0, 10), "\x1b[?25l\x1b[2J");
    EXPECT_EQ(bytes.substr(bytes.size() - 14), "\x1b[25;80H\x1b[?25h");
}

TEST(TerminalRenderer, TerminalShowsTheModelAfterEachRefresh) {
    // The model's own size, a larger terminal, a smaller one, and one that lacks only the last
    // column.
    for (const auto& [rows, columns] : {std::pair{25, 80}, std::pair{50, 132}, std::pair{10, 40}, std::pair{25, 79}}) {
        TerminalEmulator terminal(rows, columns);
        TextConsole console;
        TerminalView view = viewOfSize(rows, columns);
        drawSample(console);
        view.clearFirst = true;
        feed(terminal, render(console, view));
        expectShowsModel(terminal, console.screen);
        setColour(console, 6, 0, 0);
        placeCursor(console, 24, 1);
        writeText(console, std::string(85, '#'));  // wraps, scrolls, covers the right edge
        feed(terminal, render(console, view));
        expectShowsModel(terminal, console.screen);
        EXPECT_FALSE(terminal.cursorVisible);
        // The wrapping belongs to the model. A wrap or scroll by the terminal itself would move
        // its rows away from where the view believes them to be, and later refreshes would then
        // change the wrong cells.
        EXPECT_EQ(terminal.wraps, 0) << rows << "x" << columns;
        EXPECT_EQ(terminal.scrolls, 0) << rows << "x" << columns;
        EXPECT_EQ(terminal.bottomRightWrites, 0) << rows << "x" << columns;
        // The message is evaluated only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(terminal.unknown.empty()) << terminal.unknown.front();
    }
}

TEST(TerminalRenderer, LargerTerminalKeepsItsOwnColoursBeyondTheScreen) {
    TerminalEmulator terminal(30, 100);
    TextConsole console;
    TerminalView view = viewOfSize(30, 100);
    drawSample(console);
    view.clearFirst = true;
    feed(terminal, render(console, view));
    // 49 is the terminal's default background. These two cells lie just below and just right of
    // the 25 x 80 screen, so only the erase touches them. Cell 25,80 is no corner on this terminal
    // and is drawn, with background 40.
    EXPECT_EQ(terminal.at(26, 1).background, 49);
    EXPECT_EQ(terminal.at(1, 81).background, 49);
    EXPECT_EQ(terminal.at(25, 80).background, 40);
}

TEST(TerminalRenderer, CursorIsShownAtTheModelCursorWithinTheTerminal) {
    const struct {
        int rows;
        int columns;
        int modelRow;
        int modelColumn;
        const char* sequence;
    } cases[] = {
        {25, 80, 21, 1, "\x1b[21;1H\x1b[0m\x1b[?25h"},
        {40, 120, 5, 81, "\x1b[5;80H\x1b[0m\x1b[?25h"},
        {10, 40, 21, 60, "\x1b[10;40H\x1b[0m\x1b[?25h"},
    };
    // The position is held within both screen and terminal: column 81 becomes 80 even on 120
    // columns, and 21,60 becomes 10,40 on a terminal of 10 x 40.
    for (const auto& c : cases) {
        TextConsole console;
        console.screen.row = c.modelRow;
        console.screen.column = c.modelColumn;
        TerminalView view = viewOfSize(c.rows, c.columns);
        OutputBuffer out;
        renderCursorShown(console.screen, view, out);
        EXPECT_EQ(out.view(), c.sequence);
    }
}

TEST(TerminalRenderer, CursorAfterASignalGoesBelowWhatTheScreenShows) {
    const struct {
        int lastRow;  // the lowest row written
        int cursorRow;
        int cursorColumn;
        int terminalRows;
        TerminalPosition at;
    } cases[] = {
        {19, 18, 1, 25, {20, 1}},   // in the middle of the scan
        {19, 21, 1, 25, {21, 1}},   // the run's own end
        {22, 22, 32, 25, {23, 1}},  // waiting for a key after the prompt
        {19, 18, 1, 12, {12, 1}},   // a smaller terminal
        {25, 24, 1, 25, {25, 1}},
    };
    // The row is the lower of the cursor's row and the one after the last written, held to the
    // terminal. Content to 19 with the cursor on 18 gives 20; with the cursor on 21 it gives 21;
    // on 12 rows it gives 12. The column is 1 whatever the cursor's was.
    for (const auto& c : cases) {
        TextConsole console;
        clearScreen(console);
        placeCursor(console, c.lastRow, 6);
        writeText(console, "\xBA");
        placeCursor(console, c.cursorRow, c.cursorColumn);
        const TerminalPosition at = cursorBelowContent(console.screen, viewOfSize(c.terminalRows, 80));
        EXPECT_EQ(at.row, c.at.row) << c.lastRow << " " << c.cursorRow;
        EXPECT_EQ(at.column, c.at.column) << c.lastRow << " " << c.cursorRow;
    }
}

// A frame side down column 6, rows 3 to `lastRow`.
void drawSideDownTo(TextConsole& console, int lastRow) {
    clearScreen(console);
    for (int row = 3; row <= lastRow; ++row) {
        placeCursor(console, row, 6);
        writeText(console, "\xBA");
    }
}

TEST(TerminalRenderer, FreshRowGoesBelowWhatTheTerminalShows) {
    const struct {
        int lastRow;  // the lowest row written, at column 6
        int cursorRow;
        int terminalRows;
        int terminalColumns;
        int freshRow;  // one past the terminal: reached by a line end
    } cases[] = {
        {19, 21, 20, 60, 20},  // below the frame; the cursor's row is off the terminal
        {19, 21, 15, 60, 16},  // the frame fills the terminal
        {19, 21, 30, 60, 21},  // the cursor's own row, lower and on the terminal
        {19, 21, 24, 80, 21},
        {19, 18, 22, 60, 20},  // during the scan: the cursor is within the frame
        {22, 21, 24, 70, 23},  // below a failure report
    };
    // Only rows the terminal has count as content. On 15 rows a frame down to 19 shows to row 15,
    // so the fresh row is 16, one more than exists. On 20 rows the cursor's row 21 is left out of
    // account, and the row after 19 is taken.
    for (const auto& c : cases) {
        TextConsole console;
        drawSideDownTo(console, c.lastRow);
        placeCursor(console, c.cursorRow, 1);
        const TerminalView view = viewOfSize(c.terminalRows, c.terminalColumns);
        // Either dimension is enough: 30 x 60 fails by its width alone, 24 x 80 by a single row.
        EXPECT_TRUE(terminalTooSmall(view));
        const TerminalPosition fresh = freshRowBelowSummary(console.screen, view);
        EXPECT_EQ(fresh.row, c.freshRow) << c.terminalRows << " rows, cursor on " << c.cursorRow;
        EXPECT_EQ(fresh.column, 1);
    }
    EXPECT_FALSE(terminalTooSmall(viewOfSize(25, 80)));
    EXPECT_FALSE(terminalTooSmall(viewOfSize(40, 100)));
}

TEST(TerminalRenderer, LeavingTheSummaryResetsMovesAndShowsTheCursor) {
    TextConsole console;
    drawSideDownTo(console, 19);
    placeCursor(console, 21, 1);
    const struct {
        int rows;
        bool colour;
        const char* sequence;
    } cases[] = {
        {20, true, "\x1b[0m\x1b[20;1H\x1b[?25h"},
        {15, true, "\x1b[0m\x1b[15;1H\r\n\x1b[?25h"},
        {15, false, "\x1b[15;1H\r\n\x1b[?25h"},
    };
    // On 20 rows the fresh row 20 exists and is reached by a move. On 15 rows it would be 16, so
    // the cursor goes to row 15 and a line end scrolls a new row in. The colour reset comes before
    // that, so the new row does not take the summary's colours.
    for (const auto& c : cases) {
        TerminalView view = viewOfSize(c.rows, 60, c.colour);
        OutputBuffer out;
        renderLeavingSummary(console.screen, view, out);
        EXPECT_EQ(out.view(), c.sequence) << c.rows;
        // After the line end on 15 rows the cursor is still on row 15, since the terminal scrolled
        // instead of moving it down.
        EXPECT_EQ(view.cursorRow, std::min(c.rows, 20));
    }
}

TEST(TerminalRenderer, SmallTerminalNoteGivesTheSize) {
    char note[smallTerminalNoteCapacity];
    // The returned length bounds the string, so the check does not depend on a terminating null.
    EXPECT_EQ(std::string(note, smallTerminalNote(note, viewOfSize(15, 60))),
              "the summary needs 80 x 25; this terminal is 60 x 15");
    // The kernel reports rows and columns as 16-bit numbers, so this is the longest note the
    // buffer must hold.
    EXPECT_EQ(std::string(note, smallTerminalNote(note, viewOfSize(65535, 65535))),
              "the summary needs 80 x 25; this terminal is 65535 x 65535");
}

TEST(TerminalRenderer, ForgottenTerminalIsErasedAndDrawnAgain) {
    TerminalEmulator terminal(25, 80);
    TextConsole console;
    TerminalView view;
    view.rows = 25;
    drawSample(console);
    view.clearFirst = true;
    feed(terminal, render(console, view));
    // These bytes bypass the view, which still believes that row 5 is as drawn and the cursor
    // hidden. Without forgetTerminal the next refresh would find no changed cell and send nothing,
    // leaving the foreign text in place.
    feed(terminal, "\x1b[0m\x1b[5;1Hshell output\x1b[?25h");
    forgetTerminal(view);
    feed(terminal, render(console, view));
    expectShowsModel(terminal, console.screen);
    EXPECT_FALSE(terminal.cursorVisible);
}

}  // namespace
}  // namespace talwnd
