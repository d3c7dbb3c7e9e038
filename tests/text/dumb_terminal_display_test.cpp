#include "text/dumb_terminal_display.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/pseudo_terminal.h"
#include "support/screen_rows.h"

namespace talwnd {
namespace {

using testing::drain;

// The terminal passes on the bytes as they are written.
void unmapped(const testing::PseudoTerminal& pty) {
    termios mode = pty.mode();
    mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    ::tcsetattr(pty.program, TCSANOW, &mode);
}

// The summary reaches the model and not the terminal; what follows it
// reaches the terminal as it comes, in the character set asked for, with
// "\n" for a line end; the mode is the run's while the display is open.
TEST(DumbTerminalOutput, NothingOfTheSummaryThenTextAsItComes) {
    const struct {
        bool utf8;
        const char* shown;
    } cases[] = {{true, "\xE2\x95\x94\xE2\x95\x90 1\n\nab"}, {false, "\xC9\xCD 1\n\nab"}};
    for (const auto& c : cases) {
        testing::PseudoTerminal pty(25, 80);
        unmapped(pty);
        const termios found = pty.mode();
        auto display = std::make_unique<DumbTerminalDisplay>();
        TextConsole console;
        openDumbTerminalDisplay(console, *display, pty.program, pty.program, c.utf8);
        EXPECT_EQ(pty.mode().c_lflag & ECHO, 0u) << "keys unechoed during the run";
        EXPECT_TRUE(keyWaitPossible(console));
        clearScreen(console);
        setColour(console, 4, 0, 0);
        placeCursor(console, 3, 6);
        writeLine(console, "\xC9\xCD");
        updateDisplay(console);
        EXPECT_EQ(drain(pty.user, 0), "") << c.utf8;
        EXPECT_EQ(testing::rowText(console, 3), "     \xC9\xCD") << c.utf8;

        continueBelowSummary(console);
        writeLine(console, "\xC9\xCD 1");
        continueBelowSummary(console);  // done once already
        setColour(console, 14, 0, 0);
        placeCursor(console, 1, 1);
        lineEnd(console);
        writeText(console, "ab");
        EXPECT_FALSE(closeDisplay(console));
        EXPECT_EQ(drain(pty.user), c.shown) << c.utf8;
        EXPECT_EQ(pty.mode().c_lflag, found.c_lflag) << "the mode given back";
    }
}

TEST(DumbTerminalOutput, NoKeyWaitWhereTheInputIsNotATerminal) {
    testing::PseudoTerminal pty(25, 80);
    const int input = ::open("/dev/null", O_RDONLY);
    auto display = std::make_unique<DumbTerminalDisplay>();
    TextConsole console;
    openDumbTerminalDisplay(console, *display, input, pty.program, true);
    EXPECT_FALSE(keyWaitPossible(console));
    closeDisplay(console);
    ::close(input);
}

}  // namespace
}  // namespace talwnd
