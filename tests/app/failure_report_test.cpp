/*
 * Runs a failure report against three kinds of console: the bare screen model, a stream into a
 * pipe and a pseudo-terminal. Each test places the cursor or writes some text, calls
 * reportFailure, then compares model rows, received bytes or emulated glyphs. Only the
 * pseudo-terminal test needs a second thread, because there the report blocks until a key arrives.
 */
#include "app/failure_report.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "support/screen_rows.h"
#include "support/pseudo_terminal.h"
#include "support/terminal_emulator.h"
#include "text/stream_display.h"
#include "text/terminal_display.h"

namespace talwnd {
namespace {

using testing::rowText;

TEST(FailureReport, LocationIsTheStepInTwoGroupsOfFourHexDigits) {
    EXPECT_EQ(locationText(Step::openLog).view(), "0001:0010");
    EXPECT_EQ(locationText(Step::openAnsi).view(), "0004:0110");
    // Upper and lower 16 bits become the two groups, so 0xABCDEF09 splits into ABCD and EF09, with
    // capital letters.
    EXPECT_EQ(locationText(static_cast<Step>(0xABCD'EF09)).view(), "ABCD:EF09");
}

TEST(FailureReport, LineAtTheCursorInTheColoursInForce) {
    const struct {
        Failure failure;
        int row;  // where the cursor stands when the failure comes
        int column;
        const char* line;
        // The row after any scrolling. From row 23 the line is written on row 24, then its line
        // end scrolls it up to 23 and leaves the cursor on 24, still lineRow + 1.
        int lineRow;
    } cases[] = {
        {{FailureText::fileNotFound, Step::openLog}, 20, 1,
         "File not found in module TALWND10 at address 0001:0010", 21},
        {{FailureText::overflow, Step::byteField}, 18, 1, "Overflow in module TALWND10 at address 0002:0010", 19},
        {{FailureText::diskFull, Step::writeHistory}, 21, 40,
         "Disk full in module TALWND10 at address 0004:0020", 22},
        // The report's last line end on row 24 scrolls the text area.
        {{FailureText::illegalFunctionCall, Step::placeCursor}, 23, 1,
         "Illegal function call in module TALWND10 at address 0003:0020", 23},
    };
    for (const auto& c : cases) {
        TextConsole console;
        clearScreen(console);
        // Set after clearing, so the blank cells hold foreground 7 and a 14 found later can only
        // come from the report's own text.
        setColour(console, 14, 0, 0);
        placeCursor(console, c.row, c.column);
        reportFailure(console, c.failure);
        EXPECT_EQ(rowText(console, c.lineRow), c.line);
        EXPECT_EQ(console.screen.cells[static_cast<std::size_t>(c.lineRow - 1)][0].foreground, 14);
        EXPECT_EQ(console.screen.row, c.lineRow + 1);
        EXPECT_EQ(console.screen.column, 1);
    }
}

TEST(FailureReport, RedirectedOutputGetsTheLineAndNoKeyWait) {
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    auto display = std::make_unique<StreamDisplay>();
    TextConsole console;
    openStreamDisplay(console, *display, pipeEnds[1]);
    writeText(console, "before");
    reportFailure(console, {FailureText::pathFileAccessError, Step::openHistory});
    closeDisplay(console);
    ::close(pipeEnds[1]);
    std::string bytes(256, '\0');
    // The write end is closed by now, so a report that wrote nothing gives a read of 0 bytes
    // instead of blocking. The expected 72 bytes fit the 256.
    bytes.resize(static_cast<std::size_t>(::read(pipeEnds[0], bytes.data(), bytes.size())));
    ::close(pipeEnds[0]);
    EXPECT_EQ(bytes, "before\r\nPath/File access error in module TALWND10 at address 0004:0010\r\n");
}

TEST(FailureReport, InteractiveTerminalShowsThePromptAndWaitsForAKey) {
    testing::PseudoTerminal pty(25, 80);
    auto display = std::make_unique<TerminalDisplay>();
    TextConsole console;
    openTerminalDisplay(console, *display, pty.program, pty.program);
    clearScreen(console);
    placeCursor(console, 19, 1);
    // The user reads the terminal while the key is awaited, then presses it.
    testing::TerminalEmulator terminal(25, 80);
    std::thread user([&] {
        // The run's mode turns off echo but keeps ICANON, so its clearing marks the key wait.
        // After about one second the key is sent anyway.
        for (int i = 0; i < 500 && (pty.mode().c_lflag & ICANON) != 0; ++i) ::usleep(2000);
        feed(terminal, testing::drain(pty.user, 50));
        EXPECT_EQ(::write(pty.user, "k", 1), 1);
    });
    reportFailure(console, {FailureText::fileNotFound, Step::openLog});
    user.join();
    closeDisplay(console);
    EXPECT_EQ(rowText(console, 20), "File not found in module TALWND10 at address 0001:0010");
    EXPECT_EQ(rowText(console, 21), "");
    EXPECT_EQ(rowText(console, 22), "Hit any key to return to system");
    EXPECT_EQ(console.screen.row, 23);
    EXPECT_EQ(console.screen.column, 1);
    std::string shown;
    // The prompt's 31 characters, taken from what was drained before the key was sent: they had
    // reached the terminal, not just the model.
    for (int column = 1; column <= 31; ++column) shown += terminal.at(22, column).glyph;
    EXPECT_EQ(shown, "Hit any key to return to system");
}

}  // namespace
}  // namespace talwnd
