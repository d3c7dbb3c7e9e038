// The program on a pseudo-terminal whose TERM is "dumb": once the log is
// read, the history block's lines in the locale's character set and nothing
// else, no escape sequence at all; a failure report's line and the key wait.
// Any other TERM, or none, keeps the terminal display.

#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/pseudo_terminal.h"
#include "support/scratch_directory.h"
#include "support/shell_command.h"
#include "support/summary_layout.h"

namespace talwnd::testing {
namespace {

namespace fs = std::filesystem;

std::string sampleLog() { return readFile(fs::path(TALWND_SOURCE_DIR) / "examples" / "bimodem.log"); }

// The terminal maps each "\n" to CR LF, as a terminal does by default.
void mapLineEnds(const PseudoTerminal& pty) {
    termios mode = pty.mode();
    mode.c_oflag |= OPOST | ONLCR;
    tcsetattr(pty.program, TCSANOW, &mode);
}

// Starts the program with its standard input and output on the terminal
// and nothing in its environment but `environment`.
pid_t startOnTerminal(const PseudoTerminal& pty, std::vector<std::string> environment) {
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        dup2(pty.program, 0);
        dup2(pty.program, 1);
        char* argv[] = {const_cast<char*>(TALWND_BINARY), nullptr};
        execve(TALWND_BINARY, argv, envp.data());
        _exit(127);
    }
    return child;
}

struct TerminalRun {
    int exitStatus = -1;
    std::string output;  // what reached the terminal
};

// What reaches the terminal until the program has ended, and its status.
TerminalRun finish(const PseudoTerminal& pty, pid_t child) {
    TerminalRun run;
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) run.output += drain(pty.user, 10);
    run.output += drain(pty.user);
    if (WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
    return run;
}

TerminalRun runOnTerminal(const std::vector<std::string>& environment) {
    PseudoTerminal pty(25, 80);
    mapLineEnds(pty);
    return finish(pty, startOnTerminal(pty, environment));
}

TEST(DumbTerminal, ShowsTheHistoryBlockOnceInTheLocalesCharacterSet) {
    const struct {
        const char* locale;
        bool utf8;
    } cases[] = {{"LC_ALL=C.UTF-8", true}, {"LC_ALL=C", false}};
    for (const auto& c : cases) {
        ScratchDirectory scratch;
        writeFile("bimodem.log", sampleLog());
        const std::string before = todaysDate();
        const TerminalRun run = runOnTerminal({"TERM=dumb", c.locale});
        const std::string after = todaysDate();
        EXPECT_EQ(run.exitStatus, 0) << c.locale;
        EXPECT_EQ(run.output.find('\x1b'), std::string::npos) << c.locale << ": no escape sequence";
        const auto shown = [&](const std::string& date) {
            const std::string block = crlfLines(historyRows(date, sampleLogFigures));
            return c.utf8 ? toUtf8(block) : block;
        };
        if (run.output != shown(after)) {
            EXPECT_EQ(run.output, shown(before)) << c.locale;
        }
        EXPECT_FALSE(fs::exists("talwnd.his")) << c.locale << ": shown, not appended";
    }
}

TEST(DumbTerminal, FailureShowsItsLineAndWaitsForAKey) {
    ScratchDirectory scratch;  // no log
    PseudoTerminal pty(25, 80);
    mapLineEnds(pty);
    const pid_t child = startOnTerminal(pty, {"TERM=dumb", "LC_ALL=C.UTF-8"});
    // The key wait reads keys one by one, and those typed before it are gone.
    const bool waiting = eventually([&] { return (pty.mode().c_lflag & ICANON) == 0; });
    if (!waiting) kill(child, SIGKILL);
    ASSERT_TRUE(waiting);
    const std::string shown = drain(pty.user);
    EXPECT_EQ(shown, "\r\nFile not found in module TALWND10 at address 0001:0010\r\n\r\nHit any key to return to system");
    EXPECT_EQ(waitpid(child, nullptr, WNOHANG), 0) << "the program waits";
    ASSERT_EQ(write(pty.user, "x", 1), 1);
    const TerminalRun run = finish(pty, child);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.output, "\r\n");
    EXPECT_EQ((shown + run.output).find('\x1b'), std::string::npos) << "no escape sequence";
}

// The frame drawn with escape sequences, as on any terminal, wherever TERM is
// not "dumb".
TEST(DumbTerminal, OnlyTermDumbLeavesTheTerminalDisplay) {
    const std::vector<std::vector<std::string>> environments = {
        {"LC_ALL=C"}, {"TERM=", "LC_ALL=C"}, {"TERM=xterm", "LC_ALL=C"}, {"TERM=dumber", "LC_ALL=C"}};
    for (const std::vector<std::string>& environment : environments) {
        const std::string name = environment.size() == 1 ? "TERM unset" : environment.front();
        ScratchDirectory scratch;
        writeFile("bimodem.log", sampleLog());
        const TerminalRun run = runOnTerminal(environment);
        EXPECT_EQ(run.exitStatus, 0) << name;
        EXPECT_NE(run.output.find("\x1b["), std::string::npos) << name;
        EXPECT_NE(run.output.find("\u2554"), std::string::npos) << name << ": the frame's corner";
    }
}

}  // namespace
}  // namespace talwnd::testing
