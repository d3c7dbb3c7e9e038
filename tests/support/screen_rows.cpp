/*
 * Turns one row of a console's cells into a string to compare: its raw characters, those
 * characters as UTF-8, or a letter for each foreground colour.
 */
#include "support/screen_rows.h"

#include <gtest/gtest.h>

#include "text/cp437.h"

namespace talwnd::testing {

std::string rowText(const TextConsole& console, int row) {
    std::string text;
    for (const Cell& cell : console.screen.cells[static_cast<std::size_t>(row - 1)])
        text += static_cast<char>(cell.character);
    // For a row of blanks only, find_last_not_of gives npos, and adding 1 wraps it to 0: the
    // result is empty.
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

std::string rowGlyphs(const TextConsole& console, int row) {
    std::string text;
    for (const char byte : rowText(console, row)) text += utf8OfCp437(static_cast<std::uint8_t>(byte));
    return text;
}

std::string rowColours(const TextConsole& console, int row) {
    std::string letters;
    for (const Cell& cell : console.screen.cells[static_cast<std::size_t>(row - 1)]) {
        // A failed EXPECT is recorded but does not stop the loop, so the letters are still
        // returned.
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

}  // namespace talwnd::testing
