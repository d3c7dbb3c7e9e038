#pragma once
// A small terminal that understands what the console output sends (cursor
// moves, colours, erase, cursor visibility, UTF-8, carriage return and line
// feed) and notes everything a careful program never makes it do: wrap,
// scroll, or receive anything else.

#include <string>
#include <string_view>
#include <vector>

namespace talwnd::testing {

struct EmulatedCell {
    std::string glyph = " ";
    int foreground = 39;  // SGR codes; 39 and 49 are the terminal's defaults
    int background = 49;
    bool blink = false;
};

struct TerminalEmulator {
    TerminalEmulator(int rows, int columns);

    int rows;
    int columns;
    std::vector<std::vector<EmulatedCell>> cells;
    int row = 1;
    int column = 1;
    bool waitingToWrap = false;
    bool cursorVisible = true;
    EmulatedCell pen;
    int wraps = 0;
    int scrolls = 0;
    int bottomRightWrites = 0;
    std::vector<std::string> unknown;  // sequences or bytes it did not expect

    const EmulatedCell& at(int r, int c) const { return cells[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c - 1)]; }
};

void feed(TerminalEmulator& terminal, std::string_view bytes);

}  // namespace talwnd::testing
