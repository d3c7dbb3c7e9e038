#include "text/text_console.h"

#include <algorithm>

#include "base/failure.h"

namespace talwnd {
namespace {

// Rows 1 to 24 scroll; row 25 lies outside the text area.
constexpr int textAreaRows = 24;

Cell blankCell(const Screen& screen) { return {0x20, screen.foreground, screen.background}; }

// The cursor's move to the next row, on the model alone: a wrap after
// column 80 moves it too, but adds no line end to a redirected stream.
void advanceLine(Screen& screen) {
    screen.column = 1;
    if (screen.row < textAreaRows) {
        ++screen.row;
        return;
    }
    screen.row = textAreaRows;
    auto& cells = screen.cells;
    std::copy(cells.begin() + 1, cells.begin() + textAreaRows, cells.begin());
    cells[textAreaRows - 1].fill(blankCell(screen));
}

}  // namespace

void clearScreen(TextConsole& console) {
    Screen& screen = console.screen;
    for (auto& row : screen.cells) row.fill(blankCell(screen));
    screen.row = 1;
    screen.column = 1;
    console.display.operations->cleared(console);
}

void setColour(TextConsole& console, int foreground, int background, int border) {
    if (foreground < 0 || foreground > 31 || background < 0 || background > 15 || border < 0 ||
        border > 15)
        fail(FailureText::illegalFunctionCall, Step::setColour);
    // The border is the margin around the 80 × 25 cells; a terminal has none.
    console.screen.foreground = static_cast<std::uint8_t>(foreground);
    console.screen.background = static_cast<std::uint8_t>(background);
}

void placeCursor(TextConsole& console, int row, int column) {
    if (row < 1 || row > screenRows || column < 1 || column > screenColumns)
        fail(FailureText::illegalFunctionCall, Step::placeCursor);
    console.screen.row = row;
    console.screen.column = column;
}

void writeText(TextConsole& console, std::string_view text) { console.display.operations->text(console, text); }

void lineEnd(TextConsole& console) { console.display.operations->lineEnd(console); }

void modelText(TextConsole& console, std::string_view text) {
    Screen& screen = console.screen;
    // Row by row rather than byte by byte: the figures of every refresh pass
    // through here.
    for (std::size_t at = 0; at < text.size();) {
        if (screen.column > screenColumns) advanceLine(screen);
        const auto column = static_cast<std::size_t>(screen.column - 1);
        const std::size_t count = std::min(screenColumns - column, text.size() - at);
        Cell* cells = &screen.cells[static_cast<std::size_t>(screen.row - 1)][column];
        for (std::size_t i = 0; i < count; ++i)
            cells[i] = {static_cast<std::uint8_t>(text[at + i]), screen.foreground, screen.background};
        screen.column += static_cast<int>(count);
        at += count;
    }
}

void modelLineEnd(TextConsole& console) { advanceLine(console.screen); }

void writeLine(TextConsole& console, std::string_view text) {
    writeText(console, text);
    lineEnd(console);
}

}  // namespace talwnd
