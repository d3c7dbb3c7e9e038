/*
 * Runs a console whose output is not a terminal against pipes, a plain file and a device that
 * refuses writes, and compares the bytes that arrive. A test opens a Console on a descriptor,
 * calls the TextConsole functions and reads what came out at the other end or in the file. Opening
 * changes the process's SIGINT handling and closing gives it back, so every test here closes its
 * display before it ends.
 */
#include "text/stream_display.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "support/pseudo_terminal.h"
#include "support/scratch_directory.h"

namespace talwnd {
namespace {

using testing::drain;

// A null new action makes sigaction report the current one without changing it.
bool sigintIgnored() {
    struct sigaction current {};
    ::sigaction(SIGINT, nullptr, &current);
    return current.sa_handler == SIG_IGN;
}

struct Console {
    std::unique_ptr<StreamDisplay> display = std::make_unique<StreamDisplay>();
    TextConsole console;

    void open(int outputFd) { openStreamDisplay(console, *display, outputFd); }
};

TEST(RedirectedOutput, TextAndLineEndsOnlyAndOnlyWhenWrittenOut) {
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    Console c;
    c.open(pipeEnds[1]);
    EXPECT_FALSE(keyWaitPossible(c.console));
    clearScreen(c.console);
    setColour(c.console, 4, 0, 0);
    placeCursor(c.console, 5, 70);
    // Thirteen characters from column 70 end at column 82, and no line end may appear at 80. The
    // last three bytes must arrive as they are, not as UTF-8.
    writeText(c.console, "0123456789\xC9\xCD\xBB");  // passes column 80 without a break
    lineEnd(c.console);
    placeCursor(c.console, 9, 16);
    writeLine(c.console, "x");
    writeText(c.console, "");
    // The clears, colours and cursor moves leave no bytes at all, and the text itself is held
    // until updateDisplay.
    EXPECT_EQ(drain(pipeEnds[0], 10), "");
    updateDisplay(c.console);
    EXPECT_EQ(drain(pipeEnds[0], 10), "0123456789\xC9\xCD\xBB\r\nx\r\n");
    writeLine(c.console, "end");
    closeDisplay(c.console);
    // No updateDisplay comes before this close, so the close itself must write out what is still
    // held.
    EXPECT_EQ(drain(pipeEnds[0], 10), "end\r\n");
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
}

TEST(RedirectedOutput, LongStreamArrivesWholeAndInOrder) {
    testing::ScratchDirectory scratch;
    const int file = ::open("out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(file, 0);
    Console c;
    c.open(file);
    std::string expected;
    // The figures all differ, so a lost, repeated or swapped line shows in the comparison. The
    // largest, 19999 * 7919 = 158372081, fits an int.
    for (int i = 0; i < 20000; ++i) {
        const std::string figure = std::to_string(i * 7919);
        writeLine(c.console, figure);
        expected += figure + "\r\n";
    }
    const std::string longText(100'000, 'L');  // more than the buffer holds
    writeText(c.console, longText);
    expected += longText;
    writeLine(c.console, "tail");
    expected += "tail\r\n";
    closeDisplay(c.console);
    ::close(file);
    EXPECT_EQ(testing::readFile("out"), expected);
}

// A refusal ends the output, not the run; the close gives its errno, a
// closed pipe's as well, for the run's end to judge.
TEST(RedirectedOutput, RefusedWritesEndTheOutputNotTheRun) {
    int pipeEnds[2];
    // With the read end closed, a write gives EPIPE and also raises SIGPIPE, which by default
    // would end the process before any check.
    ASSERT_EQ(::pipe(pipeEnds), 0);
    ::close(pipeEnds[0]);
    const int full = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    const struct {
        const char* name;
        int fd;
        int refusal;
    } cases[] = {{"closed pipe", pipeEnds[1], EPIPE}, {"full device", full, ENOSPC}};
    for (const auto& c : cases) {
        Console console;
        console.open(c.fd);
        writeLine(console.console, "nobody reads this");
        updateDisplay(console.console);
        // The errno is kept from the first failed write, and the close must still return it after
        // the further write below.
        EXPECT_EQ(console.display->output.refusal, c.refusal) << c.name;
        writeLine(console.console, std::string(100000, 'x'));  // past the buffer: written at once, or not
        EXPECT_EQ(closeDisplay(console.console), c.refusal) << c.name;
    }
    ::close(pipeEnds[1]);
    ::close(full);
}

TEST(RedirectedOutput, CtrlCIsIgnoredFromOpenToClose) {
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    // Were SIGINT ignored already, the check after the close could not tell whether the old
    // handling came back.
    ASSERT_FALSE(sigintIgnored());
    Console c;
    c.open(pipeEnds[1]);
    EXPECT_TRUE(sigintIgnored());
    closeDisplay(c.console);
    EXPECT_FALSE(sigintIgnored());
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
}

// Standard error is not the stream: a note goes there at once, each time.
TEST(RedirectedOutput, NotesGoToStandardErrorAtOnce) {
    int streamEnds[2];
    int errorEnds[2];
    ASSERT_EQ(::pipe(streamEnds), 0);
    ASSERT_EQ(::pipe(errorEnds), 0);
    Console c;
    c.open(streamEnds[1]);
    // Descriptor 2 is swapped after the open, so the notes must go to whatever it refers to when
    // they are written.
    const int savedError = ::dup(2);
    ::dup2(errorEnds[1], 2);
    noteOnDisplay(c.console, "once");
    noteOnDisplay(c.console, "once");
    ::dup2(savedError, 2);
    ::close(savedError);
    EXPECT_EQ(drain(errorEnds[0]), "talwnd: once\ntalwnd: once\n");
    closeDisplay(c.console);
    EXPECT_EQ(drain(streamEnds[0]), "") << "nothing on the stream";
    for (const int end : {streamEnds[0], streamEnds[1], errorEnds[0], errorEnds[1]}) ::close(end);
}

}  // namespace
}  // namespace talwnd
