#pragma once
// The 80 × 25 colour text screen: an exact model of its cells, cursor and
// colour pair, kept as plain data. What the model shows reaches the user
// through the console's display (display.h).

#include <array>
#include <cstdint>
#include <string_view>

#include "text/display.h"

namespace talwnd {

inline constexpr int screenRows = 25;
inline constexpr int screenColumns = 80;

struct Cell {
    std::uint8_t character = 0x20;  // code page 437
    std::uint8_t foreground = 7;
    std::uint8_t background = 0;

    friend bool operator==(const Cell&, const Cell&) = default;
};

struct Screen {
    std::array<std::array<Cell, screenColumns>, screenRows> cells{};  // [row − 1][column − 1]
    int row = 1;
    int column = 1;  // 81 after a byte filled column 80
    std::uint8_t foreground = 7;
    std::uint8_t background = 0;
};

struct TextConsole {
    Screen screen;
    Display display;  // the model alone until the run opens one
};

void clearScreen(TextConsole& console);
// foreground 0–31, background 0–15, border 0–15; else "Illegal function call".
void setColour(TextConsole& console, int foreground, int background, int border);
// row 1–25, column 1–80; else "Illegal function call".
void placeCursor(TextConsole& console, int row, int column);
void writeText(TextConsole& console, std::string_view text);
void lineEnd(TextConsole& console);
void writeLine(TextConsole& console, std::string_view text);

// Write text and Line end on the model alone, as the display of a terminal
// and of the model alone make them.
void modelText(TextConsole& console, std::string_view text);
void modelLineEnd(TextConsole& console);

}  // namespace talwnd
