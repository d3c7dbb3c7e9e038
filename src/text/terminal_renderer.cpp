#include "text/terminal_renderer.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "text/cp437.h"

namespace talwnd {
namespace {

// The PC palette lists blue before red, ANSI red before blue: PC 1 blue is
// ANSI 4, PC 4 red is ANSI 1, PC 6 brown is ANSI 3 (yellow), and so on.
constexpr std::array<char, 8> ansiOfPcColour = {'0', '4', '2', '6', '1', '5', '3', '7'};

// The longest a refresh can be: per cell a cursor move, a colour change and
// a three-byte glyph, plus its opening sequences; and the spare byte of the
// last glyph's four-byte store.
constexpr std::size_t longestCursorMove = sizeof "\x1b[25;80H" - 1;
constexpr std::size_t longestColours = sizeof "\x1b[0;5;97;47m" - 1;
constexpr std::size_t longestRefresh =
    screenRows * screenColumns * (longestCursorMove + longestColours + 3) + 32 + 1;
static_assert(longestRefresh <= OutputBuffer::capacity);

// Rows are compared as their bytes.
static_assert(std::has_unique_object_representations_v<Cell>);
static_assert(sizeof(ShownCells) == sizeof(Screen::cells));

// Appends up to two digits: positions never pass the model's 25 × 80.
std::size_t putNumber(char* out, int value) {
    std::size_t length = 0;
    if (value >= 10) out[length++] = static_cast<char>('0' + value / 10);
    out[length++] = static_cast<char>('0' + value % 10);
    return length;
}

std::size_t putCursorMove(char* out, TerminalPosition at) {
    std::size_t length = 0;
    out[length++] = '\x1b';
    out[length++] = '[';
    length += putNumber(out + length, at.row);
    out[length++] = ';';
    length += putNumber(out + length, at.column);
    out[length++] = 'H';
    return length;
}

void appendCursorMove(OutputBuffer& out, TerminalPosition at) {
    char bytes[longestCursorMove];
    out.append(std::string_view(bytes, putCursorMove(bytes, at)));
}

// Foregrounds 16–31 blink; backgrounds 8–15 show as 0–7. From colours the
// terminal is known to show, neither blinking, only what changes is sent
// ("\x1b[93m" for a new foreground): the whole set, which resets every
// attribute first, is more than twice as long.
std::size_t putColours(char* out, std::uint8_t foreground, std::uint8_t background, std::uint8_t shownForeground,
                       std::uint8_t shownBackground) {
    const int shade = foreground & 15;
    const bool changesOnly = shownForeground < 16 && foreground < 16 && shownBackground != unknownColour;
    const bool newForeground = !changesOnly || foreground != shownForeground;
    const bool newBackground = !changesOnly || (background & 7) != (shownBackground & 7);
    if (!newForeground && !newBackground) return 0;
    std::size_t length = 0;
    out[length++] = '\x1b';
    out[length++] = '[';
    if (!changesOnly) {
        out[length++] = '0';
        out[length++] = ';';
        if (foreground >= 16) {
            out[length++] = '5';
            out[length++] = ';';
        }
    }
    if (newForeground) {
        out[length++] = shade < 8 ? '3' : '9';
        out[length++] = ansiOfPcColour[static_cast<std::size_t>(shade & 7)];
        if (newBackground) out[length++] = ';';
    }
    if (newBackground) {
        out[length++] = '4';
        out[length++] = ansiOfPcColour[static_cast<std::size_t>(background & 7)];
    }
    out[length++] = 'm';
    return length;
}

}  // namespace

void renderChanges(const Screen& screen, TerminalView& view, OutputBuffer& out) {
    if (!view.cursorHidden) {
        out.append("\x1b[?25l");
        view.cursorHidden = true;
    }
    if (view.clearFirst) {
        // Erased in the terminal's own colours, so that what lies beyond the
        // 80 × 25 area keeps them.
        if (view.colour) {
            out.append("\x1b[0m");
            view.foreground = view.background = unknownColour;
        }
        out.append("\x1b[2J");
        view.shown = unknownCells();
        view.clearFirst = false;
    }
    const int rows = std::min(screenRows, view.rows);
    const int columns = std::min(screenColumns, view.columns);
    // The cells go straight into the buffer, which a refresh cannot fill,
    // and the terminal's state is kept here until the end: the stores of
    // bytes could otherwise change it, for all the compiler knows.
    const bool colour = view.colour;
    const int terminalColumns = view.columns;
    char* const start = out.bytes.data() + out.length;
    char* put = start;
    int cursorRow = view.cursorRow;
    int cursorColumn = view.cursorColumn;
    std::uint8_t foreground = view.foreground;
    std::uint8_t background = view.background;
    for (int row = 1; row <= rows; ++row) {
        const auto& modelRow = screen.cells[static_cast<std::size_t>(row - 1)];
        auto& shownRow = view.shown[static_cast<std::size_t>(row - 1)];
        // Most rows of most refreshes are as shown.
        if (std::memcmp(modelRow.data(), shownRow.data(), sizeof modelRow) == 0) continue;
        // The terminal's bottom-right cell is left out: writing it scrolls some terminals.
        const int drawn = row == view.rows && columns == view.columns ? columns - 1 : columns;
        for (int column = 1; column <= drawn; ++column) {
            const Cell cell = modelRow[static_cast<std::size_t>(column - 1)];
            Cell& shown = shownRow[static_cast<std::size_t>(column - 1)];
            if (cell == shown) continue;
            if (cursorRow != row || cursorColumn != column) put += putCursorMove(put, {row, column});
            if (colour && (cell.foreground != foreground || cell.background != background)) {
                put += putColours(put, cell.foreground, cell.background, foreground, background);
                foreground = cell.foreground;
                background = cell.background;
            }
            put += putUtf8OfCp437(put, cell.character);
            shown = cell;
            // In the last column the cursor waits to wrap: its place is not certain.
            cursorRow = row;
            cursorColumn = column < terminalColumns ? column + 1 : 0;
        }
    }
    out.length += static_cast<std::size_t>(put - start);
    view.cursorRow = cursorRow;
    view.cursorColumn = cursorColumn;
    view.foreground = foreground;
    view.background = background;
}

void renderCursorShown(const Screen& screen, TerminalView& view, OutputBuffer& out) {
    const TerminalPosition at = cursorOnTerminal(screen, view);
    char bytes[cursorShownCapacity];
    out.append(std::string_view(bytes, cursorShownSequence(bytes, at, view.colour)));
    view.cursorHidden = false;
    view.cursorRow = at.row;
    view.cursorColumn = at.column;
    if (view.colour) view.foreground = view.background = unknownColour;
}

void forgetTerminal(TerminalView& view) {
    view.clearFirst = true;
    view.cursorHidden = false;
    view.cursorRow = view.cursorColumn = 0;
    view.foreground = view.background = unknownColour;
}

TerminalPosition cursorOnTerminal(const Screen& screen, const TerminalView& view) {
    return {std::clamp(screen.row, 1, std::min(screenRows, view.rows)),
            std::clamp(screen.column, 1, std::min(screenColumns, view.columns))};
}

namespace {

// The lowest of the first `rows` rows with a character other than a blank
// among its first `columns` cells; 0 for none.
int lowestRowWithText(const Screen& screen, int rows, int columns) {
    for (int row = rows; row >= 1; --row) {
        const auto& cells = screen.cells[static_cast<std::size_t>(row - 1)];
        for (std::size_t column = 0; column < static_cast<std::size_t>(columns); ++column)
            if (cells[column].character != ' ' && cells[column].character != 0) return row;
    }
    return 0;
}

}  // namespace

TerminalPosition cursorBelowContent(const Screen& screen, const TerminalView& view) {
    const TerminalPosition cursor = cursorOnTerminal(screen, view);
    const int lowest = lowestRowWithText(screen, screenRows, screenColumns);
    if (lowest < cursor.row) return cursor;
    return {std::min({lowest + 1, screenRows, view.rows}), 1};
}

bool terminalTooSmall(const TerminalView& view) { return view.rows < screenRows || view.columns < screenColumns; }

TerminalPosition freshRowBelowSummary(const Screen& screen, const TerminalView& view) {
    const int lowest =
        lowestRowWithText(screen, std::min(screenRows, view.rows), std::min(screenColumns, view.columns));
    if (screen.row > lowest && screen.row <= view.rows) return {screen.row, 1};
    return {lowest + 1, 1};
}

void renderLeavingSummary(const Screen& screen, TerminalView& view, OutputBuffer& out) {
    // Reset first, so that a row scrolled in takes the terminal's own colours.
    if (view.colour) out.append("\x1b[0m");
    const TerminalPosition fresh = freshRowBelowSummary(screen, view);
    if (fresh.row > view.rows) {
        appendCursorMove(out, {view.rows, 1});
        out.append("\r\n");
    } else {
        appendCursorMove(out, fresh);
    }
    out.append("\x1b[?25h");
    view.cursorHidden = false;
    view.cursorRow = std::min(fresh.row, view.rows);
    view.cursorColumn = 1;
    if (view.colour) view.foreground = view.background = unknownColour;
}

std::size_t smallTerminalNote(char* out, const TerminalView& view) {
    std::size_t length = 0;
    const auto put = [&](std::string_view text) {
        for (const char c : text) out[length++] = c;
    };
    const auto putDecimal = [&](int value) {
        char digits[12];
        std::size_t count = 0;
        do {
            digits[count++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value > 0);
        while (count > 0) out[length++] = digits[--count];
    };
    put("the summary needs 80 x 25; this terminal is ");
    putDecimal(view.columns);
    put(" x ");
    putDecimal(view.rows);
    return length;
}

std::size_t cursorShownSequence(char* out, TerminalPosition at, bool colour) {
    std::size_t length = putCursorMove(out, at);
    const std::string_view reset = colour ? "\x1b[0m\x1b[?25h" : "\x1b[?25h";
    for (const char c : reset) out[length++] = c;
    return length;
}

}  // namespace talwnd
