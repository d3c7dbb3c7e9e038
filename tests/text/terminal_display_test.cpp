#include "text/terminal_display.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "support/pseudo_terminal.h"
#include "support/terminal_emulator.h"
#include "text/cp437.h"
#include "text/diagnostic.h"

namespace talwnd {
namespace {

using testing::drain;

struct Console {
    std::unique_ptr<TerminalDisplay> display = std::make_unique<TerminalDisplay>();
    TextConsole console;

    // Input and output are separate arguments, though the tests pass pty.program for both.
    void open(int input, int outputFd) { openTerminalDisplay(console, *display, input, outputFd); }
};

// The tests rely on the positions drawn here. The first line is a blank, so the frame's corner
// comes after five spaces at row 2, column 6. The 1 lands at row 9, column 16 + 5 = 21. The cursor
// is left at row 21, column 1, the place the closing sequences move to.
void drawSomething(TextConsole& console) {
    clearScreen(console);
    setColour(console, 4, 0, 0);
    writeLine(console, " ");
    writeLine(console, "     \xC9\xCD\xCD\xBB");
    setColour(console, 14, 0, 0);
    placeCursor(console, 9, 16);
    writeLine(console, "     1");
    placeCursor(console, 21, 1);
}

using Pty = testing::PseudoTerminal;

// Compares the flags and control characters one by one, because a comparison of the whole struct
// would take in padding as well.
void expectSameMode(const termios& a, const termios& b) {
    EXPECT_EQ(a.c_iflag, b.c_iflag);
    EXPECT_EQ(a.c_oflag, b.c_oflag);
    EXPECT_EQ(a.c_cflag, b.c_cflag);
    EXPECT_EQ(a.c_lflag, b.c_lflag);
    EXPECT_EQ(std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc), 0);
}

// Compares glyphs, not colours, over the area that the terminal and the model share. The model
// holds one CP437 byte for a cell and the emulator holds UTF-8, so the byte is converted first.
void expectShows(const testing::TerminalEmulator& terminal, const TextConsole& console) {
    for (int row = 1; row <= std::min(terminal.rows, screenRows); ++row)
        for (int column = 1; column <= std::min(terminal.columns, screenColumns); ++column) {
            // The terminal's last cell is left out because the display does not write it: a
            // character there can make a terminal wrap or scroll. The tests count such writes and
            // expect 0.
            if (row == terminal.rows && column == terminal.columns) continue;
            const Cell& cell = console.screen.cells[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
            ASSERT_EQ(terminal.at(row, column).glyph, utf8OfCp437(cell.character)) << row << "," << column;
        }
}

TEST(TerminalOutput, RunModeDuringTheRunAndTheFoundModeAfter) {
    Pty pty(25, 80);
    const termios found = pty.mode();
    Console c;
    c.open(pty.program, pty.program);
    EXPECT_TRUE(keyWaitPossible(c.console));
    const termios during = pty.mode();
    // Echo is off so that typed keys do not spoil the picture. Line input and signal characters
    // stay on outside a key wait, and NOFLSH keeps a signal character from flushing the terminal's
    // queues.
    EXPECT_EQ(during.c_lflag & ECHO, 0u);
    EXPECT_NE(during.c_lflag & ICANON, 0u);
    EXPECT_NE(during.c_lflag & ISIG, 0u);
    EXPECT_NE(during.c_lflag & NOFLSH, 0u);
    drawSomething(c.console);
    closeDisplay(c.console);
    expectSameMode(pty.mode(), found);
}

TEST(TerminalOutput, TerminalShowsTheModelAndEndsWithTheCursorShownAtIt) {
    const struct {
        int rows;
        int columns;
        const char* end;
    } cases[] = {
        {25, 80, "\x1b[21;1H\x1b[0m\x1b[?25h"},
        {40, 100, "\x1b[21;1H\x1b[0m\x1b[?25h"},
        // Too small for the model's last row: the end below the summary,
        // and a note on standard error, which this test does not want.
        {24, 80, "\x1b[0m\x1b[21;1H\x1b[?25h"},
    };
    for (const auto& [rows, columns, end] : cases) {
        Pty pty(rows, columns);
        ::unsetenv("NO_COLOR");
        Console c;
        c.open(pty.program, pty.program);
        drawSomething(c.console);
        // Descriptor 2 is kept in a duplicate so that the test program's own standard error can be
        // put back right after the close.
        const int error = ::dup(2);
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, 2);
        closeDisplay(c.console);
        ::dup2(error, 2);
        ::close(quiet);
        ::close(error);
        const std::string bytes = drain(pty.user);
        EXPECT_EQ(bytes.substr(0, 6), "\x1b[?25l");
        // The end is 17 bytes in either order: 7 to move to row 21, 4 to reset the colours and 6
        // to show the cursor.
        EXPECT_EQ(bytes.substr(bytes.size() - 17), end);
        testing::TerminalEmulator terminal(rows, columns);
        feed(terminal, bytes);
        expectShows(terminal, c.console);
        // Model colours 4 and 14, set in drawSomething, are the terminal's codes 31 and 93.
        EXPECT_EQ(terminal.at(2, 6).foreground, 31);
        EXPECT_EQ(terminal.at(9, 21).foreground, 93);
        EXPECT_TRUE(terminal.cursorVisible);
        EXPECT_EQ(terminal.row, 21);
        EXPECT_EQ(terminal.scrolls + terminal.wraps + terminal.bottomRightWrites, 0);
        EXPECT_TRUE(terminal.unknown.empty());
    }
}

// What a run on a terminal smaller than 80 x 25 leaves: the terminal
// emulated from the bytes, and what reached standard error.
struct SmallTerminalRun {
    testing::TerminalEmulator terminal;
    std::string note;
};

// In a child, whose standard error is a pipe: the console on a terminal of
// the given size, something drawn, then with `report` a line written after
// continueBelowSummary, as a failure report does.
SmallTerminalRun runOnSmallTerminal(int rows, int columns, bool report) {
    Pty pty(rows, columns);
    int errorPipe[2];
    // The words stand where the note would be, so the caller's comparison fails and shows the
    // cause.
    if (::pipe(errorPipe) != 0) return {testing::TerminalEmulator(rows, columns), "no pipe"};
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(errorPipe[1], 2);
        ::close(errorPipe[0]);
        Console c;
        c.open(pty.program, pty.program);
        drawSomething(c.console);
        // The frame's side goes on down to row 18, so a terminal of 15 rows is full to its last
        // row, while one of 20 rows keeps row 20 free below the frame's end on row 19.
        for (int row = 10; row <= 18; ++row) {
            placeCursor(c.console, row, 6);
            writeText(c.console, "\xBA");
        }
        placeCursor(c.console, 19, 6);
        writeText(c.console, "\xC8\xCD");  // the frame's last row
        placeCursor(c.console, 21, 1);
        if (report) {
            continueBelowSummary(c.console);
            lineEnd(c.console);
            writeLine(c.console, "Report \xBA");
        }
        closeDisplay(c.console);
        ::_exit(0);
    }
    ::close(errorPipe[1]);
    ::waitpid(child, nullptr, 0);
    // The child has ended and the parent has closed its own write end, so no writer is left and
    // the note can be read to its end.
    SmallTerminalRun run{testing::TerminalEmulator(rows, columns), drain(errorPipe[0])};
    ::close(errorPipe[0]);
    feed(run.terminal, drain(pty.user));
    return run;
}

// Trailing spaces are dropped. For a row of spaces find_last_not_of gives npos, and npos + 1 wraps
// to 0, so the result is the empty string.
std::string rowText(const testing::TerminalEmulator& terminal, int row) {
    std::string text;
    for (int column = 1; column <= terminal.columns; ++column) text += terminal.at(row, column).glyph;
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(TerminalOutput, SmallTerminalEndsOnAFreshRowBelowTheSummaryAndSaysSo) {
    const struct {
        int rows;
        bool report;
        int frameScrolledBy;  // rows the terminal scrolled: one line end past its last row, and the report's
        int cursorRow;
    } cases[] = {
        {20, false, 0, 20},  // the row below the frame is free
        {15, false, 1, 15},  // the frame fills the terminal: one line end makes a row
        {20, true, 2, 20},   // the report's rows scroll the terminal
        {15, true, 3, 15},
    };
    for (const auto& c : cases) {
        const SmallTerminalRun run = runOnSmallTerminal(c.rows, 60, c.report);
        const std::string name = std::to_string(c.rows) + (c.report ? " rows with a report" : " rows");
        // The note gives columns before rows, the reverse of the order the helper takes them in.
        EXPECT_EQ(run.note, "talwnd: the summary needs 80 x 25; this terminal is 60 x " + std::to_string(c.rows) + "\n")
            << name;
        EXPECT_EQ(run.terminal.scrolls, c.frameScrolledBy) << name;
        EXPECT_EQ(run.terminal.wraps + run.terminal.bottomRightWrites, 0) << name;
        EXPECT_TRUE(run.terminal.unknown.empty()) << name;
        EXPECT_TRUE(run.terminal.cursorVisible) << name;
        EXPECT_EQ(run.terminal.row, c.cursorRow) << name;
        EXPECT_EQ(run.terminal.column, 1) << name;
        EXPECT_EQ(rowText(run.terminal, c.cursorRow), "") << name << ": the cursor's row is fresh";
        // Counted upwards from the cursor: its own fresh row, the report, the blank row from
        // lineEnd, then the frame. With 15 rows these are rows 15, 14, 13 and 12, as three scrolls
        // moved the frame's side from row 15 to row 12.
        if (c.report) {
            EXPECT_EQ(rowText(run.terminal, c.cursorRow - 1), "Report \u2551") << name;
            EXPECT_EQ(rowText(run.terminal, c.cursorRow - 2), "") << name;
        }
        // The lowest row shown of what was drawn, moved up by the scrolls.
        const int frameEnd = std::min(19, c.rows) - c.frameScrolledBy;
        // A terminal of 20 rows shows row 19 with the frame's corner; one of 15 rows is cut off
        // while the frame still has its side alone.
        EXPECT_EQ(rowText(run.terminal, frameEnd), c.rows > 19 ? "     \u255A\u2550" : "     \u2551")
            << name << ": the frame stays whole";
    }
}

// Notes for standard error wait for the close, each once, before the note
// of a terminal too small: a line written meanwhile comes first.
TEST(TerminalOutput, NotesWaitUntilTheDisplayCloses) {
    Pty pty(20, 60);
    int errorPipe[2];
    ASSERT_EQ(::pipe(errorPipe), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(errorPipe[1], 2);
        ::close(errorPipe[0]);
        Console c;
        c.open(pty.program, pty.program);
        drawSomething(c.console);
        noteOnDisplay(c.console, "first");
        noteOnDisplay(c.console, "second");
        noteOnDisplay(c.console, "first");
        writeDiagnostic({"meanwhile"});
        closeDisplay(c.console);
        ::_exit(0);
    }
    ::close(errorPipe[1]);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(drain(errorPipe[0]),
              "talwnd: meanwhile\ntalwnd: first\ntalwnd: second\n"
              "talwnd: the summary needs 80 x 25; this terminal is 60 x 20\n");
    ::close(errorPipe[0]);
    drain(pty.user);
}

// After redrawWholeDisplay the next update draws every cell again, as on a
// terminal that has lost what it was sent; without it, an update with
// nothing new sends nothing.
TEST(TerminalOutput, RedrawAllDrawsEveryCellAgain) {
    Pty pty(25, 80);
    Console c;
    c.open(pty.program, pty.program);
    drawSomething(c.console);
    updateDisplay(c.console);
    drain(pty.user);
    updateDisplay(c.console);
    EXPECT_EQ(drain(pty.user), "");
    redrawWholeDisplay(c.console);
    updateDisplay(c.console);
    testing::TerminalEmulator terminal(25, 80);
    feed(terminal, drain(pty.user));
    expectShows(terminal, c.console);
    EXPECT_TRUE(terminal.unknown.empty());
    closeDisplay(c.console);
}

TEST(TerminalOutput, LargeEnoughTerminalIgnoresTheCallForAFreshRow) {
    Pty pty(25, 80);
    Console c;
    c.open(pty.program, pty.program);
    drawSomething(c.console);
    continueBelowSummary(c.console);
    writeText(c.console, "X");
    closeDisplay(c.console);
    EXPECT_EQ(c.console.screen.cells[20][0].character, 'X') << "written into the model at row 21, not below it";
}

TEST(TerminalOutput, NoColourWhenNoColorIsSetAndNotEmpty) {
    const struct {
        const char* value;
        bool colour;
    } cases[] = {{nullptr, true}, {"", true}, {"1", false}};
    for (const auto& c : cases) {
        Pty pty(25, 80);
        // The variable is in place before the display opens and is removed after the close, so no
        // case leaves its value to the next.
        if (c.value == nullptr) ::unsetenv("NO_COLOR");
        else ::setenv("NO_COLOR", c.value, 1);
        Console console;
        console.open(pty.program, pty.program);
        drawSomething(console.console);
        closeDisplay(console.console);
        ::unsetenv("NO_COLOR");
        const std::string bytes = drain(pty.user);
        EXPECT_EQ(bytes.find("\x1b[0;31;40m") != std::string::npos, c.colour) << (c.value ? c.value : "unset");
        // Looking for a bare m is enough, since drawSomething draws spaces, frame characters and a
        // 1, and colour sequences end in m.
        EXPECT_EQ(bytes.find("m") != std::string::npos, c.colour) << (c.value ? c.value : "unset");
    }
}

TEST(TerminalOutput, SignalGivesTheTerminalBackAndStillEndsTheProcess) {
    for (const int signal : {SIGTERM, SIGHUP}) {
        Pty pty(25, 80);
        const termios found = pty.mode();
        const pid_t child = ::fork();
        if (child == 0) {
            Console c;
            c.open(pty.program, pty.program);
            drawSomething(c.console);
            // Sends the drawing before the signal comes. The _exit after the raise is reached just
            // when the signal fails to end the child.
            updateDisplay(c.console);
            ::raise(signal);
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // A child that exits by itself counts as 0, which equals neither signal.
        EXPECT_EQ(WIFSIGNALED(status) ? WTERMSIG(status) : 0, signal);
        expectSameMode(pty.mode(), found);
        const std::string bytes = drain(pty.user);
        // The lowest row drawn is 9 and the model's cursor is on row 21, so the cursor is left on
        // the lower of the two.
        EXPECT_EQ(bytes.substr(bytes.size() - 17), "\x1b[21;1H\x1b[0m\x1b[?25h") << signal;
    }
}

// Reads from the name outwards: a function that takes a signal number and returns a pointer to a
// handler, which itself takes an int.
void (*handlerOf(int signal))(int) {
    struct sigaction current {};
    ::sigaction(signal, nullptr, &current);
    return current.sa_handler;
}

// A hangup ignored when the run starts (nohup) stays ignored; the signals
// the run took are default again after it.
TEST(TerminalOutput, SignalsIgnoredAtStartStayIgnored) {
    Pty pty(25, 80);
    const pid_t child = ::fork();
    // The handlers are changed in the child alone, so the test program keeps its own.
    if (child == 0) {
        ::signal(SIGHUP, SIG_IGN);
        Console c;
        c.open(pty.program, pty.program);
        // During the run SIGTERM has a handler, while SIGHUP stays ignored as it was found. The
        // hangup raised next must therefore do nothing; if it were caught or at its default, the
        // child could end by a signal, which the parent reports.
        const bool heldAsFound = handlerOf(SIGHUP) == SIG_IGN && handlerOf(SIGTERM) != SIG_DFL &&
                                 handlerOf(SIGINT) == SIG_IGN;
        ::raise(SIGHUP);
        closeDisplay(c.console);
        const bool givenBack = handlerOf(SIGHUP) == SIG_IGN && handlerOf(SIGTERM) == SIG_DFL &&
                               handlerOf(SIGINT) == SIG_DFL && handlerOf(SIGWINCH) == SIG_DFL;
        ::_exit(heldAsFound && givenBack ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
}

TEST(TerminalOutput, KeyWaitDiscardsEarlierKeysAndTakesOneWholeKey) {
    // An arrow key of three bytes, the byte that Ctrl-C sends, and a plain letter: each has to end
    // the wait as one key.
    for (const char* key : {"\x1b[A", "\x03", "q"}) {
        Pty pty(25, 80);
        Console c;
        c.open(pty.program, pty.program);
        // The wait must return to this mode, the one of the run, and not to the mode found before
        // the open.
        const termios during = pty.mode();
        // The newline completes a line, so without the discard these 13 bytes would be ready to
        // end the wait at once.
        ASSERT_EQ(::write(pty.user, "typed before\n", 13), 13);
        // The key comes a while after the wait has begun to read keys one by
        // one, and a key of several bytes comes in two parts, as over a slow
        // line.
        std::thread user([&] {
            // Polls for the switch to single keys at most 500 times, 2 ms apart, so a wait that
            // does not begin cannot hold the thread here for good.
            for (int i = 0; i < 500 && (pty.mode().c_lflag & ICANON) != 0; ++i) ::usleep(2000);
            ::usleep(150'000);
            // For a key of one byte rest is 0, and the second write sends nothing and returns 0.
            const std::size_t rest = std::strlen(key) - 1;
            EXPECT_EQ(::write(pty.user, key, 1), 1);
            ::usleep(10'000);
            EXPECT_EQ(::write(pty.user, key + 1, rest), static_cast<ssize_t>(rest));
        });
        awaitKeyPress(c.console);
        user.join();
        expectSameMode(pty.mode(), during);
        closeDisplay(c.console);
        // Whatever is left, a whole line or not, becomes readable at once.
        termios raw = pty.mode();
        raw.c_lflag &= ~static_cast<tcflag_t>(ICANON);
        // With VMIN and VTIME both 0 a read returns at once, giving 0 when no byte is waiting, so
        // the check below cannot block.
        raw.c_cc[VMIN] = 0;
        raw.c_cc[VTIME] = 0;
        ::tcsetattr(pty.program, TCSANOW, &raw);
        char left[16];
        EXPECT_EQ(::read(pty.program, left, sizeof left), 0) << "left for the shell after " << key[0];
    }
}

}  // namespace
}  // namespace talwnd
