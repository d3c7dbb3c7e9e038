/*
 * Checks the 80 x 25 screen model by itself, with no display opened. The drawing calls change the
 * cells, colours and cursor in console.screen, and the tests read those directly, counting rows
 * and columns from 1. Rows 1 to 24 form the text area that scrolls, while row 25 stays in place.
 * After a full row the cursor waits at column 81, and the next byte or line end moves it on.
 */
#include "text/text_console.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/failure.h"

namespace talwnd {
namespace {

// The array counts from 0, so row 25, column 80 is cells[24][79]. The range is not checked here,
// and the reference is good as long as the console lives.
const Cell& cellAt(const TextConsole& console, int row, int column) {
    return console.screen.cells[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
}

// Gives all 80 characters, trailing spaces included, as the model's own bytes; expected rows are
// therefore built with padded.
std::string rowText(const TextConsole& console, int row) {
    std::string text;
    for (int column = 1; column <= screenColumns; ++column)
        text += static_cast<char>(cellAt(console, row, column).character);
    return text;
}

std::string padded(std::string text) {
    text.resize(screenColumns, ' ');
    return text;
}

// Every row starts with a letter of its own: row 1 "A", row 25 "Y".
TextConsole letteredScreen() {
    TextConsole console;
    clearScreen(console);
    // Each row is reached with placeCursor, because a line end does not lead to row 25. One letter
    // leaves the cursor at column 2, so nothing wraps or scrolls while the screen is filled.
    for (int row = 1; row <= screenRows; ++row) {
        placeCursor(console, row, 1);
        writeText(console, std::string(1, static_cast<char>('A' + row - 1)));
    }
    return console;
}

TEST(TextConsole, CursorAfterWritesAndLineEnds) {
    const std::string eighty(80, 'x');
    // The wrap happens when a byte needs room, not when column 80 is filled. That is why an
    // 80-byte line followed by its line end moves down one row and not two. In the wrap on row 25,
    // the a takes column 80 and the b goes to row 24, column 1, leaving the cursor at column 2.
    const struct {
        const char* what;
        // std::function lets lambdas that capture eighty and lambdas without a capture stand in
        // one table.
        std::function<void(TextConsole&)> operations;
        int row;
        int column;
    } cases[] = {
        {"80 bytes from column 1 of row 5 stop at column 81",
         [&](TextConsole& c) { placeCursor(c, 5, 1); writeText(c, eighty); }, 5, 81},
        {"a line end from column 81 goes to the next row",
         [&](TextConsole& c) { placeCursor(c, 5, 1); writeText(c, eighty); lineEnd(c); }, 6, 1},
        {"a byte from column 81 goes to column 1 of the next row",
         [&](TextConsole& c) { placeCursor(c, 5, 1); writeText(c, eighty); writeText(c, "y"); }, 6, 2},
        {"an 80-byte write line leaves no empty row",
         [&](TextConsole& c) { placeCursor(c, 5, 1); writeLine(c, eighty); }, 6, 1},
        {"a line end on row 24 stays on row 24", [](TextConsole& c) { placeCursor(c, 24, 9); lineEnd(c); }, 24, 1},
        {"a line end on row 25 goes to row 24", [](TextConsole& c) { placeCursor(c, 25, 9); lineEnd(c); }, 24, 1},
        {"a wrap on row 25 goes to row 24",
         [&](TextConsole& c) { placeCursor(c, 25, 80); writeText(c, "ab"); }, 24, 2},
        {"clear screen homes the cursor", [](TextConsole& c) { placeCursor(c, 17, 50); clearScreen(c); }, 1, 1},
        {"place cursor takes row 25, column 80", [](TextConsole& c) { placeCursor(c, 25, 80); }, 25, 80},
        {"set colour leaves the cursor", [](TextConsole& c) { placeCursor(c, 9, 16); setColour(c, 14, 0, 0); }, 9, 16},
    };
    for (const auto& c : cases) {
        TextConsole console;
        c.operations(console);
        EXPECT_EQ(console.screen.row, c.row) << c.what;
        EXPECT_EQ(console.screen.column, c.column) << c.what;
    }
}

TEST(TextConsole, WrapPutsTheNextByteOnTheNextRow) {
    TextConsole console;
    clearScreen(console);
    placeCursor(console, 5, 79);
    // The a and b take columns 79 and 80, and the c is the byte that wraps.
    writeText(console, "abc");
    EXPECT_EQ(rowText(console, 5), padded(std::string(78, ' ') + "ab"));
    EXPECT_EQ(rowText(console, 6), padded("c"));
}

TEST(TextConsole, LineEndOnRows24And25ScrollsTheTextAreaOnly) {
    for (const int row : {24, 25}) {
        TextConsole console = letteredScreen();
        setColour(console, 4, 0, 0);
        placeCursor(console, row, 1);
        lineEnd(console);
        // After the scroll row r holds what row r + 1 held: row 1 shows B, row 23 shows X, and the
        // A is gone.
        for (int r = 1; r <= 23; ++r)
            EXPECT_EQ(rowText(console, r), padded(std::string(1, static_cast<char>('A' + r)))) << row << " " << r;
        EXPECT_EQ(rowText(console, 24), padded("")) << row;
        // The row scrolled in is filled with spaces in the current colour 4, while row 25 below
        // keeps its letter and its colour 7.
        EXPECT_EQ(cellAt(console, 24, 1), (Cell{0x20, 4, 0})) << row;
        EXPECT_EQ(rowText(console, 25), padded("Y")) << row;
        EXPECT_EQ(cellAt(console, 25, 2), (Cell{0x20, 7, 0})) << row;
    }
}

TEST(TextConsole, LineEndBelowRow24DoesNotScroll) {
    TextConsole console = letteredScreen();
    placeCursor(console, 23, 40);
    lineEnd(console);
    EXPECT_EQ(rowText(console, 1), padded("A"));
    // Row 24 still has its own letter, as the step from row 23 to 24 moves the cursor alone;
    // scrolling starts with a line end on row 24.
    EXPECT_EQ(rowText(console, 24), padded("X"));
    EXPECT_EQ(console.screen.row, 24);
}

TEST(TextConsole, ClearFillsAllRowsInTheCurrentColours) {
    TextConsole console = letteredScreen();
    setColour(console, 4, 0, 0);
    clearScreen(console);
    // Row 25 is included: clearing covers it, although scrolling leaves it alone.
    for (int row = 1; row <= screenRows; ++row)
        for (int column = 1; column <= screenColumns; ++column)
            ASSERT_EQ(cellAt(console, row, column), (Cell{0x20, 4, 0})) << row << "," << column;
}

TEST(TextConsole, WritesTakeTheCurrentColoursAndOldCellsKeepTheirs) {
    TextConsole console;
    clearScreen(console);
    setColour(console, 4, 0, 0);
    writeText(console, "\xC9\xCD");
    setColour(console, 14, 0, 0);
    writeText(console, "1");
    EXPECT_EQ(cellAt(console, 1, 1), (Cell{0xC9, 4, 0}));
    EXPECT_EQ(cellAt(console, 1, 2), (Cell{0xCD, 4, 0}));
    EXPECT_EQ(cellAt(console, 1, 3), (Cell{'1', 14, 0}));
    // This cell was last filled by the clear, before colour 4 was set, and a colour change does
    // not repaint.
    EXPECT_EQ(cellAt(console, 1, 4), (Cell{0x20, 7, 0}));
    lineEnd(console);
    // A line end that does not scroll fills nothing, so row 2 keeps the colours of the clear, not
    // the current 14.
    EXPECT_EQ(cellAt(console, 2, 1), (Cell{0x20, 7, 0}));
}

TEST(TextConsole, ArgumentsOutsideTheRangesAreAnIllegalFunctionCall) {
    const struct {
        const char* what;
        std::function<void(TextConsole&)> operation;
        Step step;
    } rejected[] = {
        {"foreground 32", [](TextConsole& c) { setColour(c, 32, 0, 0); }, Step::setColour},
        {"foreground -1", [](TextConsole& c) { setColour(c, -1, 0, 0); }, Step::setColour},
        {"background 16", [](TextConsole& c) { setColour(c, 4, 16, 0); }, Step::setColour},
        {"background -1", [](TextConsole& c) { setColour(c, 4, -1, 0); }, Step::setColour},
        {"border 16", [](TextConsole& c) { setColour(c, 4, 0, 16); }, Step::setColour},
        {"border -1", [](TextConsole& c) { setColour(c, 4, 0, -1); }, Step::setColour},
        {"row 0", [](TextConsole& c) { placeCursor(c, 0, 1); }, Step::placeCursor},
        {"row 26", [](TextConsole& c) { placeCursor(c, 26, 1); }, Step::placeCursor},
        {"column 0", [](TextConsole& c) { placeCursor(c, 1, 0); }, Step::placeCursor},
        {"column 81", [](TextConsole& c) { placeCursor(c, 1, 81); }, Step::placeCursor},
    };
    for (const auto& c : rejected) {
        TextConsole console;
        // A cursor away from the home position makes it visible below if a refused call had moved
        // it.
        placeCursor(console, 9, 16);
        try {
            c.operation(console);
            ADD_FAILURE() << c.what << " was accepted";
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.text, FailureText::illegalFunctionCall) << c.what;
            // The step names the call that refused, so a colour error cannot pass for a cursor
            // error.
            EXPECT_EQ(failure.step, c.step) << c.what;
        }
        EXPECT_EQ(console.screen.row, 9) << c.what;
        EXPECT_EQ(console.screen.column, 16) << c.what;
        // The background and border cases ask for foreground 4, so finding 7 here shows that all
        // arguments are checked before one is stored.
        EXPECT_EQ(console.screen.foreground, 7) << c.what;
    }
}

TEST(TextConsole, ArgumentsAtTheEdgesOfTheRangesAreTaken) {
    TextConsole console;
    setColour(console, 31, 15, 15);
    EXPECT_EQ(console.screen.foreground, 31);
    // The model keeps background 15 as given, without folding it to 0 to 7.
    EXPECT_EQ(console.screen.background, 15);
    setColour(console, 0, 0, 0);
    EXPECT_EQ(console.screen.foreground, 0);
    placeCursor(console, 1, 1);
    placeCursor(console, 25, 80);
    // Filling the last cell does not scroll, because the cursor waits at column 81 until another
    // byte comes, so the z is still at row 25.
    writeText(console, "z");
    EXPECT_EQ(cellAt(console, 25, 80).character, 'z');
}

}  // namespace
}  // namespace talwnd
