// The program stopped with Ctrl-Z in an interactive shell on a real terminal
// (tmux), then ended with "kill %1": the run ends, and the terminal is the
// shell's again, with echo, line editing and a visible cursor.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

#include <gtest/gtest.h>

#include "support/scratch_directory.h"
#include "support/shell_command.h"
#include "support/tmux_server.h"

namespace talwnd::testing {
namespace {

namespace fs = std::filesystem;

// The state letter of a process (R, S, T, Z ...), or 0 when it is gone. A
// process reaped between the open and the read makes the read fail (ESRCH).
char processState(pid_t pid) {
    const int stat = open(("/proc/" + std::to_string(pid) + "/stat").c_str(), O_RDONLY);
    if (stat < 0) return 0;
    char buffer[512];
    const ssize_t length = read(stat, buffer, sizeof buffer);
    close(stat);
    if (length <= 0) return 0;
    const std::string_view text(buffer, static_cast<std::size_t>(length));
    const std::size_t end = text.rfind(')');
    return end == std::string_view::npos || end + 2 >= text.size() ? 0 : text[end + 2];
}

// An interactive bash, which has job control, in an 80 x 25 pane. Without
// readline, which switches the terminal to its own modes at every prompt, the
// modes at a prompt are the shell's own ones at every moment.
struct ShellPane {
    explicit ShellPane(const fs::path& directory)
        : server(directory, 80, 25,
                 "cd " + shellQuoted(directory.string()) + " && exec bash --norc --noprofile --noediting -i") {}

    std::string tmux(const std::string& arguments) const { return server.tmux(arguments); }
    std::string tty() const { return server.tty(); }
    // Types a line without single quotes and presses Enter.
    void type(const std::string& line) const {
        tmux("send-keys -l '" + line + "'");
        tmux("send-keys Enter");
    }

    TmuxServer server;
};

TEST(TerminalJobControl, KillAfterCtrlZEndsTheRunAndLeavesTheTerminalSane) {
    if (std::system("command -v tmux >/dev/null 2>&1 && command -v bash >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "tmux or bash is not installed";
    ScratchDirectory scratch;
    // The log is a FIFO that the test keeps open: the run reads what it is
    // given and then waits for more, for as long as the test needs.
    ASSERT_EQ(mkfifo("bimodem.log", 0644), 0);
    const int log = open("bimodem.log", O_RDWR);
    ASSERT_GE(log, 0);
    const std::string line = "14:09:25 1 S   975756    10:49 1501.6 ARCHIVE.ZIP\r\n";

    ShellPane pane(scratch.path);
    ASSERT_TRUE(pane.server.started);
    const std::string before = commandOutput("stty -g -F " + pane.tty());
    std::ofstream("run") << "echo $$ > pid; exec env CMDLINE=talwnd " << TALWND_BINARY << "\n";
    pane.type("sh run");
    ASSERT_TRUE(eventually([] { return fs::exists("pid") && fs::file_size("pid") > 0; }));
    const pid_t pid = static_cast<pid_t>(std::stol(readFile("pid")));
    // The display is refreshed between lines: one more line each time.
    ASSERT_TRUE(eventually([&] {
        if (write(log, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return false;
        return pane.tmux("capture-pane -p").find("1501.6") != std::string::npos;
    })) << "the figures are shown";

    pane.tmux("send-keys C-z");
    ASSERT_TRUE(eventually([&] { return processState(pid) == 'T'; })) << "stopped";
    pane.type("kill %1");
    const bool ended = eventually([&] {
        const char state = processState(pid);
        return state == 0 || state == 'Z';
    });
    if (!ended) kill(pid, SIGKILL);
    close(log);
    EXPECT_TRUE(ended) << "the run is still there, in state " << processState(pid);

    pane.type("echo alive > alive");
    EXPECT_TRUE(eventually([] { return fs::exists("alive") && fs::file_size("alive") > 0; })) << "the shell goes on";
    EXPECT_EQ(commandOutput("stty -g -F " + pane.tty()), before) << "the shell's terminal modes";
    const std::string cursor = pane.tmux("display -p '#{cursor_flag}'");
    EXPECT_EQ(cursor, "1\n") << "cursor visible";
}

}  // namespace
}  // namespace talwnd::testing
