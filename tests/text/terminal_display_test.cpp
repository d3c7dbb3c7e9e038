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

namespace talwnd {
namespace {

using testing::drain;

struct Console {
    std::unique_ptr<TerminalDisplay> display = std::make_unique<TerminalDisplay>();
    TextConsole console;

    void open(int input, int outputFd) { openTerminalDisplay(console, *display, input, outputFd); }
};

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

void expectSameMode(const termios& a, const termios& b) {
    EXPECT_EQ(a.c_iflag, b.c_iflag);
    EXPECT_EQ(a.c_oflag, b.c_oflag);
    EXPECT_EQ(a.c_cflag, b.c_cflag);
    EXPECT_EQ(a.c_lflag, b.c_lflag);
    EXPECT_EQ(std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc), 0);
}

void expectShows(const testing::TerminalEmulator& terminal, const TextConsole& console) {
    for (int row = 1; row <= std::min(terminal.rows, screenRows); ++row)
        for (int column = 1; column <= std::min(terminal.columns, screenColumns); ++column) {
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
    EXPECT_EQ(during.c_lflag & ECHO, 0u);
    EXPECT_NE(during.c_lflag & ICANON, 0u);
    EXPECT_NE(during.c_lflag & ISIG, 0u);
    EXPECT_NE(during.c_lflag & NOFLSH, 0u);
    drawSomething(c.console);
    closeDisplay(c.console);
    expectSameMode(pty.mode(), found);
}

TEST(TerminalOutput, TerminalShowsTheModelAndEndsWithTheCursorShownAtIt) {
    for (const auto& [rows, columns] : {std::pair{25, 80}, std::pair{24, 80}, std::pair{40, 100}}) {
        Pty pty(rows, columns);
        ::unsetenv("NO_COLOR");
        Console c;
        c.open(pty.program, pty.program);
        drawSomething(c.console);
        closeDisplay(c.console);
        const std::string bytes = drain(pty.user);
        EXPECT_EQ(bytes.substr(0, 6), "\x1b[?25l");
        EXPECT_EQ(bytes.substr(bytes.size() - 17), "\x1b[21;1H\x1b[0m\x1b[?25h");
        testing::TerminalEmulator terminal(rows, columns);
        feed(terminal, bytes);
        expectShows(terminal, c.console);
        EXPECT_EQ(terminal.at(2, 6).foreground, 31);
        EXPECT_EQ(terminal.at(9, 21).foreground, 93);
        EXPECT_TRUE(terminal.cursorVisible);
        EXPECT_EQ(terminal.row, 21);
        EXPECT_EQ(terminal.scrolls + terminal.wraps + terminal.bottomRightWrites, 0);
        EXPECT_TRUE(terminal.unknown.empty());
    }
}

TEST(TerminalOutput, NoColourWhenNoColorIsSetAndNotEmpty) {
    const struct {
        const char* value;
        bool colour;
    } cases[] = {{nullptr, true}, {"", true}, {"1", false}};
    for (const auto& c : cases) {
        Pty pty(25, 80);
        if (c.value == nullptr) ::unsetenv("NO_COLOR");
        else ::setenv("NO_COLOR", c.value, 1);
        Console console;
        console.open(pty.program, pty.program);
        drawSomething(console.console);
        closeDisplay(console.console);
        ::unsetenv("NO_COLOR");
        const std::string bytes = drain(pty.user);
        EXPECT_EQ(bytes.find("\x1b[0;31;40m") != std::string::npos, c.colour) << (c.value ? c.value : "unset");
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
            updateDisplay(c.console);
            ::raise(signal);
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_EQ(WIFSIGNALED(status) ? WTERMSIG(status) : 0, signal);
        expectSameMode(pty.mode(), found);
        const std::string bytes = drain(pty.user);
        EXPECT_EQ(bytes.substr(bytes.size() - 17), "\x1b[21;1H\x1b[0m\x1b[?25h") << signal;
    }
}

TEST(TerminalOutput, KeyWaitDiscardsEarlierKeysAndTakesOneWholeKey) {
    for (const char* key : {"\x1b[A", "\x03", "q"}) {
        Pty pty(25, 80);
        Console c;
        c.open(pty.program, pty.program);
        const termios during = pty.mode();
        ASSERT_EQ(::write(pty.user, "typed before\n", 13), 13);
        // The key comes a while after the wait has begun to read keys one by
        // one, and a key of several bytes comes in two parts, as over a slow
        // line.
        std::thread user([&] {
            for (int i = 0; i < 500 && (pty.mode().c_lflag & ICANON) != 0; ++i) ::usleep(2000);
            ::usleep(150'000);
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
        raw.c_cc[VMIN] = 0;
        raw.c_cc[VTIME] = 0;
        ::tcsetattr(pty.program, TCSANOW, &raw);
        char left[16];
        EXPECT_EQ(::read(pty.program, left, sizeof left), 0) << "left for the shell after " << key[0];
    }
}

}  // namespace
}  // namespace talwnd
