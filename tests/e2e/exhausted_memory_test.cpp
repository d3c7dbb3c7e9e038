// The program when memory runs out, wherever that happens: each allocation
// of a run is refused in turn, one per run, by a preloaded library
// (support/shim/allocation_shim.cpp), on a terminal, a dumb terminal and
// redirected, on a small log and on one big enough for helper threads, with
// both report switches. A run that needs the allocation ends at once: the
// one line "talwnd: memory exhausted" on standard error, status 1, the
// terminal given back, no key awaited, and of the output and the report
// files only what a run with all its memory writes. A run that does without
// it (an optional helper, the C library's own fallback) ends as that run
// does.

#include <fcntl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "speed/thread_plan.h"
#include "support/generated_logs.h"
#include "support/pseudo_terminal.h"
#include "support/sanitized.h"
#include "support/scratch_directory.h"
#include "support/shimmed_run.h"

namespace talwnd::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* exhaustedLine = "talwnd: memory exhausted\n";
constexpr const char* absent = "(no file)";

struct Ending {
    int exitStatus = -1;
    std::string standardError;
    std::string output;  // the stream, or what reached the terminal
    std::string history = absent;
    std::string ansi = absent;
    bool modesBack = true;  // the terminal's modes are those it had before the run
};

std::string reportFile(const char* name) { return fs::exists(name) ? readFile(name) : absent; }

bool sameMode(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Whether a cursor that the run hid was shown again.
bool cursorShown(const std::string& terminalBytes) {
    const std::size_t hidden = terminalBytes.rfind("\x1b[?25l");
    return hidden == std::string::npos || terminalBytes.find("\x1b[?25h", hidden) != std::string::npos;
}

struct Display {
    const char* name;
    const char* term;  // the TERM entry on a terminal; none when redirected
    bool paced;        // what reaches it depends on the clock
};

constexpr Display displays[] = {
    {"terminal", "TERM=xterm", true}, {"dumb terminal", "TERM=dumb", false}, {"redirected", nullptr, false}};

// A run of `talwnd /H /A` in the current directory, with the report files
// removed before. `refused` is the number of the allocation the shim
// refuses; with 0 it refuses none and writes the count of them to "count".
// On a terminal, the standard input is that terminal too, so that a key
// could be awaited.
Ending runRefusing(const Display& display, unsigned long refused) {
    const bool onTerminal = display.term != nullptr;
    fs::remove("talwnd.his");
    fs::remove("talwnd.ans");
    std::vector<std::string> environment = {
        "CMDLINE=talwnd /H /A",
        // The C library falls back to UTC where loading a time zone fails.
        "TZ=UTC",
        std::string("LD_PRELOAD=") + TALWND_ALLOCATION_SHIM,
        refused == 0 ? "TALWND_ALLOCATION_COUNT=" + (fs::current_path() / "count").string()
                     : "TALWND_ALLOCATION_REFUSE=" + std::to_string(refused),
    };
    if (onTerminal) environment.emplace_back(display.term);
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string binary = TALWND_BINARY;
    char* argv[] = {binary.data(), nullptr};

    PseudoTerminal pty(25, 80);
    const termios before = pty.mode();
    int stream[2];
    if (pipe(stream) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        const int input = onTerminal ? pty.program : open("/dev/null", O_RDONLY);
        const int errors = open("errors", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (input < 0 || errors < 0 || dup2(input, 0) < 0 || dup2(onTerminal ? pty.program : stream[1], 1) < 0 ||
            dup2(errors, 2) < 0)
            _exit(126);
        for (int fd = 3; fd < 1024; ++fd) close(fd);
        // Survives the exec: a run that waits for a key ends instead of the test.
        alarm(60);
        execve(argv[0], argv, envp.data());
        _exit(127);
    }
    close(stream[1]);
    Ending ending;
    if (onTerminal) {
        // Read as the run writes, so that a full terminal never holds it up.
        for (;;) {
            ending.output += drain(pty.user, 10);
            siginfo_t ended{};
            if (waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                ended.si_pid == child)
                break;
        }
        ending.output += drain(pty.user, 0);
    } else {
        char buffer[65536];
        for (ssize_t count; (count = read(stream[0], buffer, sizeof buffer)) > 0;)
            ending.output.append(buffer, static_cast<std::size_t>(count));
    }
    close(stream[0]);
    ending.exitStatus = waitForRun(child);
    ending.standardError = readFile("errors");
    ending.history = reportFile("talwnd.his");
    ending.ansi = reportFile("talwnd.ans");
    ending.modesBack = sameMode(pty.mode(), before);
    return ending;
}

// A new report file that the run ended in: its block whole, or no file.
bool blockWholeOrNone(const std::string& file, const std::string& whole) { return file == absent || file == whole; }

// Every allocation of the run refused in turn, on each display.
void expectEveryRefusalEndsCleanly() {
    for (const Display& display : displays) {
        const Ending whole = runRefusing(display, 0);
        ASSERT_EQ(whole.exitStatus, 0) << display.name;
        ASSERT_EQ(whole.standardError, "") << display.name;
        ASSERT_NE(whole.history, absent) << display.name;
        ASSERT_NE(whole.ansi, absent) << display.name;
        const unsigned long count = std::stoul(readFile("count"));
        unsigned long exhausted = 0;
        for (unsigned long refused = 1; refused <= count; ++refused) {
            const Ending ending = runRefusing(display, refused);
            const std::string where = std::string(display.name) + ", allocation " + std::to_string(refused) +
                                      " of " + std::to_string(count);
            if (ending.exitStatus == 1) {
                ++exhausted;
                EXPECT_EQ(ending.standardError, exhaustedLine) << where;
                if (!display.paced) {
                    EXPECT_TRUE(whole.output.starts_with(ending.output)) << where << ": other output";
                }
                EXPECT_TRUE(blockWholeOrNone(ending.history, whole.history)) << where << ": talwnd.his";
                EXPECT_TRUE(blockWholeOrNone(ending.ansi, whole.ansi)) << where << ": talwnd.ans";
            } else {
                ASSERT_EQ(ending.exitStatus, 0) << where;
                EXPECT_EQ(ending.standardError, "") << where;
                if (!display.paced) {
                    EXPECT_TRUE(ending.output == whole.output) << where << ": other output";
                }
                EXPECT_EQ(ending.history, whole.history) << where;
                EXPECT_EQ(ending.ansi, whole.ansi) << where;
            }
            if (display.term != nullptr) {
                EXPECT_TRUE(ending.modesBack) << where << ": the terminal's modes";
                EXPECT_TRUE(cursorShown(ending.output)) << where << ": the cursor";
            }
            // One faulty ending shows the fault; the rest would repeat it.
            if (::testing::Test::HasFailure()) return;
        }
        EXPECT_GT(exhausted, 0u) << display.name << ": no allocation of " << count << " was needed";
    }
}

void skipWhereTheShimCannotServe() {
    if (sanitized)
        GTEST_SKIP() << "a sanitizer's runtime owns malloc and free: it would free the shim's memory as none of its own";
    if (!shimUsable()) GTEST_SKIP() << "the shim cannot be preloaded into a binary run by an emulator";
}

TEST(ExhaustedMemory, EveryAllocationOfASmallLogsRun) {
    skipWhereTheShimCannotServe();
    if (::testing::Test::IsSkipped()) return;
    ScratchDirectory scratch;
    writeFile("bimodem.log", readFile(fs::path(TALWND_SOURCE_DIR) / "examples" / "bimodem.log"));
    expectEveryRefusalEndsCleanly();
}

TEST(ExhaustedMemory, EveryAllocationOfARunWithHelpers) {
    skipWhereTheShimCannotServe();
    if (::testing::Test::IsSkipped()) return;
    ScratchDirectory scratch;
    writeFile("bimodem.log", sparseLog(threadedStreamLogSize));
    expectEveryRefusalEndsCleanly();
}

}  // namespace
}  // namespace talwnd::testing
