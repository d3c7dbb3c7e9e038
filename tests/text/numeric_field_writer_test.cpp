/*
 * Writes formatted numbers to a TextConsole and reads the screen cells back to check text,
 * wrapping, colour and the cursor's final place. Each write ends with the cursor in column 1 of a
 * following row, which lets later writes stack up without being placed again.
 */
#include "text/numeric_field_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "text/numeric_field.h"

namespace talwnd {
namespace {

// Rows and columns count from 1 and the cell arrays from 0. The span must stay within one row,
// since the reading does not wrap.
std::string textAt(const TextConsole& console, int row, int column, int length) {
    std::string text;
    for (int c = column; c < column + length; ++c)
        text += static_cast<char>(console.screen.cells[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(c - 1)].character);
    return text;
}

TEST(NumericFieldWriter, TextAtTheCursorThenColumn1OfTheRowAfterItsEnd) {
    const struct {
        int column;
        std::int32_t value;
        const char* firstRow;
        const char* secondRow;  // what wrapped onto row 10
        int cursorRow;
    } cases[] = {
        {16, 7, "     7", "", 10},
        {75, 7, "     7", "", 10},            // ends in column 80
        {75, 1234567, "%1,234", ",567", 11},  // wraps onto the next row
    };
    // Six characters from column 75 just fill row 9, and the cursor goes to row 10 without
    // skipping a line. The ten of "%1,234,567" leave four for row 10, so the cursor ends in row
    // 11.
    for (const auto& c : cases) {
        TextConsole console;
        clearScreen(console);
        setColour(console, 14, 0, 0);
        placeCursor(console, 9, c.column);
        writeNumericField(console, formatNumericField(countFormat, c.value));
        const std::string first = c.firstRow;
        EXPECT_EQ(textAt(console, 9, c.column, static_cast<int>(first.size())), first) << c.value;
        const std::string second = c.secondRow;
        // Where nothing wrapped, the four cells must still be blank from clearScreen.
        EXPECT_EQ(textAt(console, 10, 1, 4), second.empty() ? "    " : second) << c.value;
        EXPECT_EQ(console.screen.row, c.cursorRow) << c.column << " " << c.value;
        EXPECT_EQ(console.screen.column, 1);
        EXPECT_EQ(console.screen.cells[8][static_cast<std::size_t>(c.column - 1)].foreground, 14);
    }
}

// Only the first write is placed; the other two follow on rows 2 and 3 through the line end each
// write makes.
TEST(NumericFieldWriter, EachKindKeepsItsExponentLetter) {
    TextConsole console;
    placeCursor(console, 1, 1);
    writeNumericField(console, formatNumericField(abortFormat, 12345678.0));
    writeNumericField(console, formatNumericField(abortFormat, 12345678.0f));
    writeNumericField(console, formatNumericField(abortFormat, std::int32_t{12345678}));
    EXPECT_EQ(textAt(console, 1, 1, 8), "% 12D+06");
    EXPECT_EQ(textAt(console, 2, 1, 8), "% 12E+06");
    EXPECT_EQ(textAt(console, 3, 1, 8), "% 12E+06");
}

}  // namespace
}  // namespace talwnd
