// The screen model under arbitrary sequences of operations, each taken from
// the input as an operation byte and its arguments. After every operation
// the cursor is in range (row 1–25, column 1–81) and the operation did what
// it says to the cells it may touch and nothing to the others; arguments out
// of range are refused with "Illegal function call" and change nothing.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/failure.h"
#include "check.h"
#include "text/text_console.h"

namespace talwnd::fuzz {
namespace {

// Reads the fuzzer's bytes in order without copying them, so the data must outlive it.
struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;

    bool empty() const { return at == size; }
    // Past the end it gives 0 and does not advance: an operation cut short is completed with
    // zeros, and `at` cannot pass `size`, which empty() relies on.
    std::uint8_t next() { return at < size ? data[at++] : 0; }
    // A whole number in lowest … lowest + span − 1.
    int next(int lowest, int span) { return lowest + next() % span; }
};

// Uses the colours the screen has now, so which screen is passed, before or after, matters.
Cell blank(const Screen& screen) { return {0x20, screen.foreground, screen.background}; }

// Turns the 1-based row and column into indexes. Column 81, where the cursor may stand, is not a
// cell and must not be passed.
const Cell& cellAt(const Screen& screen, int row, int column) {
    return screen.cells[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
}

bool sameCells(const Screen& a, const Screen& b) { return a.cells == b.cells; }

// Cells, cursor and colours together: the test for an operation that must leave no trace.
bool sameState(const Screen& a, const Screen& b) {
    return sameCells(a, b) && a.row == b.row && a.column == b.column && a.foreground == b.foreground &&
           a.background == b.background;
}

void checkInRange(const Screen& screen) {
    require(screen.row >= 1 && screen.row <= screenRows, "cursor row 1 to 25");
    // Column 81 is where the cursor stands after a byte is written in column 80, before the next
    // write moves on to another row.
    require(screen.column >= 1 && screen.column <= screenColumns + 1, "cursor column 1 to 81");
    require(screen.foreground <= 31 && screen.background <= 15, "colour pair in range");
}

// Runs an operation that may refuse its arguments; true when it did not.
template <class Operation>
bool accepted(TextConsole& console, Step step, Operation&& operation) {
    // A full copy, taken before the call, since a refusal may come after some work was done.
    const Screen before = console.screen;
    try {
        operation();
        return true;
    } catch (const Failure& failure) {
        // The failure must also name the step that refused. Exceptions of other types are not
        // caught here and end the run.
        require(failure.text == FailureText::illegalFunctionCall && failure.step == step,
                "a refused argument is an illegal function call");
        require(sameState(before, console.screen), "a refused operation changes nothing");
        return false;
    }
}

void checkClear(const Screen& screen) {
    for (int row = 1; row <= screenRows; ++row)
        for (int column = 1; column <= screenColumns; ++column)
            require(cellAt(screen, row, column) == blank(screen), "clear screen blanks every cell");
    require(screen.row == 1 && screen.column == 1, "clear screen homes the cursor");
}

void checkWrite(const Screen& before, const Screen& after, std::string_view text) {
    // Handled first, because text.back() needs a byte and because an empty write at column 81 must
    // not move the cursor.
    if (text.empty()) {
        require(sameState(before, after), "writing nothing changes nothing");
        return;
    }
    // Keeps the column - 1 below on a real cell.
    require(after.column >= 2, "the cursor stands after the last byte written");
    const Cell last{static_cast<std::uint8_t>(text.back()), after.foreground, after.background};
    require(cellAt(after, after.row, after.column - 1) == last, "the last byte is in the cell before the cursor");
    // From column 81 the first byte goes to column 1 of another row.
    const int start = before.column > screenColumns ? 1 : before.column;
    // A text that wraps or scrolls is held only to the checks on its last byte. From column 78,
    // three bytes end at 78 + 3 - 1 = 80 and are checked in full; four are not.
    if (before.column > screenColumns || start + static_cast<int>(text.size()) - 1 > screenColumns) return;
    // Within one row: exactly those cells change.
    require(after.row == before.row && after.column == start + static_cast<int>(text.size()),
            "a write within the row moves the cursor along it");
    Screen expected = before;
    for (std::size_t i = 0; i < text.size(); ++i)
        expected.cells[static_cast<std::size_t>(before.row - 1)][static_cast<std::size_t>(start - 1) + i] = {
            static_cast<std::uint8_t>(text[i]), before.foreground, before.background};
    require(sameCells(expected, after), "a write within the row changes only its own cells");
}

void checkLineEnd(const Screen& before, const Screen& after) {
    require(after.column == 1, "a line end goes to column 1");
    // The move is one row even from column 81: a wrap still pending adds no second one.
    if (before.row < screenRows - 1) {
        require(after.row == before.row + 1 && sameCells(before, after), "a line end moves down one row");
        return;
    }
    // Rows 1 to 24 are the text area, and a line end on row 25 scrolls it just as one on row 24
    // does.
    require(after.row == screenRows - 1, "a line end on row 24 or 25 stays on row 24");
    // Index row - 1 after the scroll is compared with index row before it, so rows 1 to 23 must
    // hold what rows 2 to 24 held.
    for (int row = 1; row < screenRows - 1; ++row)
        require(after.cells[static_cast<std::size_t>(row - 1)] == before.cells[static_cast<std::size_t>(row)],
                "the text area scrolls up one row");
    for (int column = 1; column <= screenColumns; ++column)
        require(cellAt(after, screenRows - 1, column) == blank(after), "row 24 becomes blank");
    require(after.cells[screenRows - 1] == before.cells[screenRows - 1], "row 25 never scrolls");
}

// The first byte is the length, up to 255, enough to fill three rows of 80 and wrap again. The
// content may be any byte, control codes included, since checkWrite expects the byte itself in its
// cell.
std::string textFrom(Input& input) {
    std::string text(input.next(), '\0');
    for (char& c : text) c = static_cast<char>(input.next());
    return text;
}

// One byte picks the operation by its remainder, so a new case changes what existing corpus inputs
// do.
void runOperation(TextConsole& console, Input& input) {
    const Screen before = console.screen;
    switch (input.next() % 6) {
        case 0:
            clearScreen(console);
            checkClear(console.screen);
            break;
        case 1: {
            // The arguments are drawn in separate statements to fix the order in which input bytes
            // are used; inside a call that order would be unspecified. Foreground runs from -4 to
            // 35, background and border from -2 to 17, so both sides of each limit are tried.
            const int foreground = input.next(-4, 40);
            const int background = input.next(-2, 20);
            const int border = input.next(-2, 20);
            if (accepted(console, Step::setColour, [&] { setColour(console, foreground, background, border); })) {
                require(foreground >= 0 && foreground <= 31 && background >= 0 && background <= 15 &&
                            border >= 0 && border <= 15,
                        "set colour takes only colours in range");
                require(console.screen.foreground == foreground && console.screen.background == background &&
                            sameCells(before, console.screen),
                        "set colour changes the colour pair alone");
            }
            break;
        }
        case 2: {
            // Rows run from -2 to 27 and columns from -2 to 83. Column 81 must be refused here,
            // although a write can leave the cursor there.
            const int row = input.next(-2, 30);
            const int column = input.next(-2, 86);
            if (accepted(console, Step::placeCursor, [&] { placeCursor(console, row, column); })) {
                require(row >= 1 && row <= screenRows && column >= 1 && column <= screenColumns,
                        "place cursor takes only cells of the screen");
                require(console.screen.row == row && console.screen.column == column &&
                            sameCells(before, console.screen),
                        "place cursor moves the cursor alone");
            }
            break;
        }
        case 3: {
            const std::string text = textFrom(input);
            writeText(console, text);
            checkWrite(before, console.screen, text);
            break;
        }
        case 4:
            lineEnd(console);
            checkLineEnd(before, console.screen);
            break;
        case 5: {
            const std::string text = textFrom(input);
            // A second console starts from the same screen with an empty display, and its result
            // is what writeLine must give, wrapping and scrolling included.
            TextConsole composed{.screen = before, .display = {}};
            writeText(composed, text);
            lineEnd(composed);
            writeLine(console, text);
            require(sameState(composed.screen, console.screen), "write line is write text and a line end");
            break;
        }
    }
    // Runs after refused operations too.
    checkInRange(console.screen);
}

}  // namespace
}  // namespace talwnd::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Made anew for each input, so that a failing input fails again when replayed alone.
    talwnd::TextConsole console;  // the model alone: no display opened
    talwnd::fuzz::Input input{data, size};
    while (!input.empty()) talwnd::fuzz::runOperation(console, input);
    return 0;
}
