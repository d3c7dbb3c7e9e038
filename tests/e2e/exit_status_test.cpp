// The exit status as a script sees it: 1 when the standard output refused
// bytes for any reason but a reader that closed its pipe, the report files
// written all the same, and one line on standard error names the refusal; a
// signal that ends the run ends the process by that signal. The status after
// failure reports is checked with each failure.

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/pseudo_terminal.h"
#include "support/run_talwnd.h"
#include "support/scratch_directory.h"

namespace talwnd::testing {
namespace {

namespace fs = std::filesystem;

std::string sampleLog() { return readFile(fs::path(TALWND_SOURCE_DIR) / "examples" / "bimodem.log"); }

struct OutputCase {
    const char* name;
    std::string outputFile;
    bool readerGone;
    bool failing;  // the log ends with a malformed line
    int exitStatus;
    const char* standardError;
};

constexpr const char* fullDeviceLine = "talwnd: standard output: No space left on device\n";

class RefusedOutput : public ::testing::TestWithParam<OutputCase> {};

TEST_P(RefusedOutput, DoesNotStopTheRunAndIsReportedUnlessThePipeWasClosed) {
    ScratchDirectory scratch;
    const std::string log = sampleLog() + (GetParam().failing ? "14:05:33 1 S    1E10    0:05 1650.5 X\r\n" : "");
    writeFile("bimodem.log", log);
    runTalwnd({.environment = {}, .arguments = {"/H", "/A"}});
    const std::string history = readFile("talwnd.his");
    const std::string ansi = readFile("talwnd.ans");
    fs::remove("talwnd.his");
    fs::remove("talwnd.ans");

    const RunResult result = runTalwnd({.environment = {},
                                        .arguments = {"/H", "/A"},
                                        .outputFile = GetParam().outputFile,
                                        .readerGone = GetParam().readerGone,
                                        .captureStandardError = true});
    EXPECT_EQ(result.exitStatus, GetParam().exitStatus);
    EXPECT_EQ(result.standardError, GetParam().standardError);
    if (GetParam().failing) {
        EXPECT_FALSE(fs::exists("talwnd.his"));
        EXPECT_FALSE(fs::exists("talwnd.ans"));
    } else {
        EXPECT_FALSE(history.empty());
        EXPECT_EQ(readFile("talwnd.his"), history) << "written whole";
        EXPECT_EQ(readFile("talwnd.ans"), ansi) << "written whole";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, RefusedOutput,
    ::testing::Values(OutputCase{"FullDevice", "/dev/full", false, false, 1, fullDeviceLine},
                      OutputCase{"ClosedPipe", "", true, false, 0, ""},
                      OutputCase{"ClosedPipeAndAFailure", "", true, true, 1, ""},
                      OutputCase{"FullDeviceAndAFailure", "/dev/full", false, true, 1, fullDeviceLine}),
    [](const ::testing::TestParamInfo<OutputCase>& c) { return std::string(c.param.name); });

// The usage text and the version meet the same rule as a run's output.
TEST(RefusedAnswer, IsReportedAsARunsOutputIs) {
    ScratchDirectory scratch;
    for (const char* argument : {"--help", "--version"}) {
        const RunResult result = runTalwnd(
            {.environment = {}, .arguments = {argument}, .outputFile = "/dev/full", .captureStandardError = true});
        EXPECT_EQ(result.exitStatus, 1) << argument;
        EXPECT_EQ(result.standardError, fullDeviceLine) << argument;
    }
}

// As `talwnd >>out 2>&1` under a file size limit that the output passes:
// the last line, the refusal's, finds the file full too, and the run still
// ends with its own status rather than by SIGXFSZ. The file keeps what the
// limit let in of the output.
TEST(FileSizeLimit, TheRefusalsLineFindsTheFileFullAndTheStatusIsOne) {
    ScratchDirectory scratch;
    writeFile("bimodem.log", sampleLog());
    const std::string output = runTalwnd().output;
    constexpr rlim_t limit = 100;
    ASSERT_GT(output.size(), limit);
    const pid_t child = fork();
    if (child == 0) {
        const int input = open("/dev/null", O_RDONLY);
        const int out = open("out", O_WRONLY | O_CREAT | O_APPEND, 0600);
        const rlimit size{limit, limit};
        if (input < 0 || out < 0 || dup2(input, 0) < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0 ||
            signal(SIGXFSZ, SIG_DFL) == SIG_ERR || setrlimit(RLIMIT_FSIZE, &size) != 0)
            _exit(125);
        char* argv[] = {const_cast<char*>(TALWND_BINARY), nullptr};
        char* envp[] = {nullptr};
        execve(TALWND_BINARY, argv, envp);
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_FALSE(WIFSIGNALED(status)) << strsignal(WTERMSIG(status));
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
    EXPECT_EQ(readFile("out"), output.substr(0, limit));
}

// Whether the process has a handler of its own for the signal.
bool catches(pid_t pid, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1) & 1) != 0;
    return false;
}

// A run that waits for the log's next line, which never comes, is ended by
// a signal: on a terminal, plain or dumb, where the program handles the
// signal to give the terminal back first, and with the output redirected,
// where it does not.
TEST(EndingSignal, EndsTheProcessByThatSignal) {
    const struct {
        const char* name;
        const char* term;  // on a terminal of this kind; none for the redirected output
    } displays[] = {{"terminal", "TERM=xterm"}, {"dumb terminal", "TERM=dumb"}, {"redirected", nullptr}};
    for (const auto& display : displays) {
        const bool onTerminal = display.term != nullptr;
        for (const int signal : {SIGTERM, SIGHUP}) {
            ScratchDirectory scratch;
            ASSERT_EQ(mkfifo("bimodem.log", 0600), 0);
            const int writer = open("bimodem.log", O_RDWR);  // so that the log opens and stays open
            PseudoTerminal pty(25, 80);
            const pid_t child = fork();
            if (child == 0) {
                const int quiet = open("/dev/null", O_RDWR);
                dup2(onTerminal ? pty.program : quiet, 0);
                dup2(onTerminal ? pty.program : quiet, 1);
                char* argv[] = {const_cast<char*>(TALWND_BINARY), nullptr};
                char* envp[] = {const_cast<char*>(display.term), nullptr};
                execve(TALWND_BINARY, argv, envp);
                _exit(127);
            }
            // The handlers are in place once the terminal has been taken
            // over; the default action needs no wait.
            for (int i = 0; onTerminal && !catches(child, signal) && i < 3000; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ASSERT_EQ(kill(child, signal), 0);
            int status = 0;
            waitpid(child, &status, 0);
            close(writer);
            const std::string name = std::string(display.name) + ", " + strsignal(signal);
            EXPECT_TRUE(WIFSIGNALED(status)) << name << ": status " << status;
            EXPECT_EQ(WIFSIGNALED(status) ? WTERMSIG(status) : 0, signal) << name;
        }
    }
}

}  // namespace
}  // namespace talwnd::testing
