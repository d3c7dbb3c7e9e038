/*
 * Replays a byte stream onto a grid of cells. The feeding loop splits the bytes into control
 * sequences, carriage returns, line feeds and glyphs, and the helpers apply them to one shared
 * state: cursor, pen, cells and counters. Input it does not handle is recorded and does not stop
 * the test, so callers have to look at the counters and the unknown list.
 */
#include "support/terminal_emulator.h"

#include <algorithm>

namespace talwnd::testing {
namespace {

// Starts with one zero, so an empty text gives {0} and ";5" gives {0, 5}. Expects digits and
// semicolons.
std::vector<int> parameters(std::string_view text) {
    std::vector<int> values{0};
    for (const char c : text) {
        if (c == ';') values.push_back(0);
        else values.back() = values.back() * 10 + (c - '0');
    }
    return values;
}

// Codes apply from left to right, so a 0 wipes what came before it: "5;0;31" leaves red without
// blink.
void applyColours(TerminalEmulator& t, std::string_view text) {
    for (const int p : parameters(text)) {
        if (p == 0) t.pen = EmulatedCell{};
        else if (p == 5) t.pen.blink = true;
        else if ((p >= 30 && p <= 37) || (p >= 90 && p <= 97)) t.pen.foreground = p;
        else if (p >= 40 && p <= 47) t.pen.background = p;
        else t.unknown.push_back("SGR " + std::to_string(p));
    }
}

void control(TerminalEmulator& t, std::string_view params, char final) {
    if (final == 'H') {
        const std::vector<int> p = parameters(params);
        // Positions count from 1, and clamping turns a missing or zero row into 1. On 25 rows, row
        // 99 becomes 25.
        t.row = std::clamp(p[0], 1, t.rows);
        t.column = std::clamp(p.size() > 1 ? p[1] : 1, 1, t.columns);
        t.waitingToWrap = false;
    } else if (final == 'm') {
        applyColours(t, params);
    } else if (final == 'J' && params == "2") {
        // Erased cells take the pen's background but not its other attributes; the cursor stays
        // where it is.
        EmulatedCell blank;
        blank.background = t.pen.background;
        for (auto& r : t.cells) std::fill(r.begin(), r.end(), blank);
    } else if (params == "?25" && (final == 'l' || final == 'h')) {
        t.cursorVisible = final == 'h';
    } else {
        t.unknown.push_back("CSI " + std::string(params) + final);
    }
}

// To the next row, scrolling at the last, in the column it is in.
void lineFeed(TerminalEmulator& t) {
    if (t.row == t.rows) {
        ++t.scrolls;
        // Dropping the top row and adding a blank one keeps the number of rows, so the cursor's
        // row stays valid.
        t.cells.erase(t.cells.begin());
        t.cells.emplace_back(static_cast<std::size_t>(t.columns));
    } else {
        ++t.row;
    }
    t.waitingToWrap = false;
}

void put(TerminalEmulator& t, std::string glyph) {
    // Wrapping waits for the next glyph: a full row followed by CR LF counts no wrap, since the
    // carriage return clears the flag.
    if (t.waitingToWrap) {
        ++t.wraps;
        t.column = 1;
        lineFeed(t);
    }
    if (t.row == t.rows && t.column == t.columns) ++t.bottomRightWrites;
    EmulatedCell& cell = t.cells[static_cast<std::size_t>(t.row - 1)][static_cast<std::size_t>(t.column - 1)];
    // Copying the pen also copies its blank glyph, so the real glyph has to be set afterwards.
    cell = t.pen;
    cell.glyph = std::move(glyph);
    if (t.column == t.columns) t.waitingToWrap = true;
    else ++t.column;
}

}  // namespace

TerminalEmulator::TerminalEmulator(int rowCount, int columnCount)
    : rows(rowCount),
      columns(columnCount),
      cells(static_cast<std::size_t>(rowCount), std::vector<EmulatedCell>(static_cast<std::size_t>(columnCount))) {}

// Nothing is carried over between calls, so a sequence or a multi-byte character must arrive whole
// in one call.
void feed(TerminalEmulator& t, std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead == 0x1B && i + 1 < bytes.size() && bytes[i + 1] == '[') {
            std::size_t end = i + 2;
            while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) ++end;
            if (end == bytes.size()) {
                t.unknown.push_back("cut sequence");
                return;
            }
            control(t, bytes.substr(i + 2, end - i - 2), bytes[end]);
            i = end + 1;
        } else if (lead == '\r') {
            t.column = 1;
            t.waitingToWrap = false;
            ++i;
        } else if (lead == '\n') {
            lineFeed(t);
            ++i;
        } else if (lead < 0x20 || lead == 0x7F) {
            t.unknown.push_back("control " + std::to_string(lead));
            ++i;
        } else {
            // The lead byte gives the UTF-8 length: 0xE2, which starts the box-drawing characters,
            // means 3.
            const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            put(t, std::string(bytes.substr(i, length)));
            i += length;
        }
    }
}

}  // namespace talwnd::testing
