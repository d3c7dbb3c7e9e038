#pragma once
// The escape sequences that bring a terminal up to date with the screen
// model: only the cells that changed since the last refresh, placed with
// absolute cursor moves, in ANSI colours and UTF-8. Pure: it fills a buffer
// and remembers what the terminal shows; writing the buffer out is the
// terminal display's part.

#include <array>
#include <cstddef>
#include <cstdint>

#include "text/output_buffer.h"
#include "text/text_console.h"

namespace talwnd {

// A cell whose content on the terminal is not known; no model cell equals it.
inline constexpr Cell unknownCell{0x00, 0xFF, 0xFF};
inline constexpr std::uint8_t unknownColour = 0xFF;

using ShownCells = std::array<std::array<Cell, screenColumns>, screenRows>;

constexpr ShownCells unknownCells() {
    ShownCells cells{};
    for (auto& row : cells) row.fill(unknownCell);
    return cells;
}

struct TerminalView {
    ShownCells shown = unknownCells();  // the model's 80 × 25 area, from the top left
    int rows = 24;                      // the terminal's size
    int columns = 80;
    bool colour = true;       // false under NO_COLOR: no colour or attribute sequence at all
    bool clearFirst = false;  // erase the whole terminal before the next refresh
    bool cursorHidden = false;
    int cursorRow = 0;  // where the terminal's cursor stands; 0 when not known
    int cursorColumn = 0;
    std::uint8_t foreground = unknownColour;  // the colours in force on the terminal
    std::uint8_t background = unknownColour;
};

struct TerminalPosition {
    int row = 1;
    int column = 1;
};

// Appends what brings the terminal from `view` to `screen` and updates
// `view`. Hides the cursor first. Cells outside the terminal are left out,
// and so is its bottom-right cell, whose writing scrolls some terminals. One
// refresh always fits an empty buffer.
void renderChanges(const Screen& screen, TerminalView& view, OutputBuffer& out);

// Appends the end of a run's display: the cursor at the model's cursor,
// attributes reset, the cursor shown.
void renderCursorShown(const Screen& screen, TerminalView& view, OutputBuffer& out);

// After something else drew on the terminal or changed its size: nothing of
// it is known, and the next refresh erases it and draws every cell.
void forgetTerminal(TerminalView& view);

// Where the model's cursor shows on the terminal: column 81 as 80, and
// within the terminal's size.
TerminalPosition cursorOnTerminal(const Screen& screen, const TerminalView& view);

// Where the cursor goes when a signal ends the run: column 1 of the row
// below the lowest row that shows anything, so that whatever the shell
// writes next leaves the summary whole; the model's cursor when it is lower.
TerminalPosition cursorBelowContent(const Screen& screen, const TerminalView& view);

// Whether the terminal is smaller than the summary's 80 × 25 cells, so that
// part of it is not shown.
bool terminalTooSmall(const TerminalView& view);

// The fresh row for what follows the summary on a terminal too small for
// it: column 1 of the row below the lowest row shown with anything on it,
// or of the model's cursor row when that is lower and on the terminal. One
// past the terminal's last row when that row is taken.
TerminalPosition freshRowBelowSummary(const Screen& screen, const TerminalView& view);

// Appends the end of the summary on a terminal too small for it: attributes
// reset, the cursor on the fresh row, reached by one line end past the last
// row where it lies below the terminal, and shown.
void renderLeavingSummary(const Screen& screen, TerminalView& view, OutputBuffer& out);

// The message for standard error after a run on a terminal too small for
// the summary, with the terminal's size, into `out`, which holds
// smallTerminalNoteCapacity bytes; returns its length.
inline constexpr std::size_t smallTerminalNoteCapacity = 80;
std::size_t smallTerminalNote(char* out, const TerminalView& view);

// The bytes of renderCursorShown for a position, into `out`, which holds
// cursorShownCapacity bytes; returns their number. Safe in a signal handler.
inline constexpr std::size_t cursorShownCapacity = 24;
std::size_t cursorShownSequence(char* out, TerminalPosition at, bool colour);

}  // namespace talwnd
