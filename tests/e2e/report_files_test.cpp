// The report files a run appends to, chosen by CMDLINE: the history block
// with the sample log's totals, which switches write which file, appending
// to what is there, and the failures of a history file that cannot be
// written.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/run_talwnd.h"
#include "support/scratch_directory.h"
#include "support/summary_layout.h"

namespace talwnd::testing {
namespace {

namespace fs = std::filesystem;

std::string sampleLog() { return readFile(fs::path(TALWND_SOURCE_DIR) / "examples" / "bimodem.log"); }

// The sample log's totals: 17 uploads, 20 downloads; the download aborts
// are the two abort lines plus the transfer line that follows the upload
// abort across a "D" and a "C" line. The averages 1501.647…, 1582.96 and
// 1542.303… are cut, not rounded, to one decimal.
const ReportFigures kSampleFigures = {
    "   17", "  3607260", "  1", " 1501.6",  //
    "   20", "  3068030", "  3", " 1582.9",  //
    "   37", "  6675290", "  4", " 1542.3",  //
    "    38:47", "    33:26",
};

std::string sampleBlock(const std::string& date) { return crlfLines(historyRows(date, kSampleFigures)); }

// The history file holds `count` sample blocks dated at either end of the run.
void expectSampleBlocks(const std::string& before, const std::string& after, int count) {
    std::string withBefore;
    std::string withAfter;
    for (int i = 0; i < count; ++i) {
        withBefore += sampleBlock(before);
        withAfter += sampleBlock(after);
    }
    const std::string history = readFile("talwnd.his");
    if (history != withAfter) {
        EXPECT_EQ(history, withBefore);
    }
}

std::string failureLine(const std::string& text) { return "\r\n" + text + " in module TALWND10 at address "; }

bool contains(const std::string& haystack, const std::string& needle) {
    return haystack.find(needle) != std::string::npos;
}

TEST(HistoryFileRun, OneBlockWithTheSampleLogTotals) {
    ScratchDirectory scratch;
    writeFile("bimodem.log", sampleLog());
    const std::string before = todaysDate();
    const RunResult result = runTalwnd({.environment = {"CMDLINE=talwnd /H"}});
    const std::string after = todaysDate();
    EXPECT_EQ(result.exitStatus, 0);
    expectSampleBlocks(before, after, 1);
    EXPECT_FALSE(fs::exists("talwnd.ans"));
}

TEST(HistoryFileRun, TwoRunsAppendTwoIdenticalBlocks) {
    ScratchDirectory scratch;
    writeFile("bimodem.log", sampleLog());
    const std::string before = todaysDate();
    runTalwnd({.environment = {"CMDLINE=talwnd /H"}});
    runTalwnd({.environment = {"CMDLINE=talwnd /h"}});
    const std::string after = todaysDate();
    expectSampleBlocks(before, after, 2);
}

struct SwitchCase {
    const char* name;
    std::optional<std::string> cmdline;
    bool history;
    bool ansi;
};

class ReportSwitches : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(ReportSwitches, WriteExactlyTheChosenFiles) {
    ScratchDirectory scratch;
    writeFile("bimodem.log", sampleLog());
    std::vector<std::string> environment;
    if (GetParam().cmdline) environment.push_back("CMDLINE=" + *GetParam().cmdline);
    const RunResult result = runTalwnd({.environment = environment});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(fs::exists("talwnd.his"), GetParam().history);
    EXPECT_EQ(fs::exists("talwnd.ans"), GetParam().ansi);
    if (GetParam().history) {
        EXPECT_EQ(readFile("talwnd.his").size(), sampleBlock(todaysDate()).size());
    }
    if (GetParam().ansi) {
        const std::string ansi = readFile("talwnd.ans");
        EXPECT_EQ(ansi.rfind("\x1b[40m\x1b[2J", 0), 0u);
        EXPECT_TRUE(contains(ansi, "  3607260")) << "upload bytes";
        EXPECT_TRUE(contains(ansi, " 1582.9")) << "download average";
        EXPECT_TRUE(contains(ansi, "    33:26")) << "download time";
    }
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, ReportSwitches,
    ::testing::Values(SwitchCase{"HistoryAndAnsiInLowerCase", "talwnd /h /a", true, true},
                      SwitchCase{"WordBreaksTheSwitchRun", "talwnd /h data /a", false, true},
                      SwitchCase{"AnsiOnly", "talwnd /A", false, true},
                      SwitchCase{"SwitchNotAtTheEnd", "talwnd /H data", false, false},
                      SwitchCase{"NoSwitches", "talwnd", false, false},
                      SwitchCase{"NoCmdline", std::nullopt, false, false}),
    [](const ::testing::TestParamInfo<SwitchCase>& switches) { return std::string(switches.param.name); });

TEST(HistoryFileRun, FullDeviceIsDiskFull) {
    ScratchDirectory scratch;
    writeFile("bimodem.log", sampleLog());
    fs::create_symlink("/dev/full", "talwnd.his");
    const RunResult result = runTalwnd({.environment = {"CMDLINE=talwnd /A /H"}});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(contains(result.output, failureLine("Disk full"))) << result.output;
    EXPECT_TRUE(fs::is_symlink("talwnd.his"));
    EXPECT_EQ(fs::read_symlink("talwnd.his"), "/dev/full");
    EXPECT_FALSE(fs::exists("talwnd.ans")) << "the run ends at the history failure";
    EXPECT_EQ(readFile("bimodem.log"), sampleLog());
}

TEST(HistoryFileRun, ReadOnlyFileIsAnAccessErrorAndStaysUnchanged) {
    ScratchDirectory scratch;
    fs::permissions(scratch.path, fs::perms::all);
    writeFile("bimodem.log", sampleLog());
    writeFile("talwnd.his", "older history\r\n");
    ::chmod("talwnd.his", 0444);
    if (geteuid() != 0 && ::access("talwnd.his", W_OK) == 0) GTEST_SKIP() << "this user writes files of any mode";
    const RunResult result = runTalwnd({.environment = {"CMDLINE=talwnd /H"}, .unprivileged = true});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(contains(result.output, failureLine("Path/File access error"))) << result.output;
    EXPECT_EQ(readFile("talwnd.his"), "older history\r\n");
}

// A child process that holds a write lock on the whole of a file until told
// to let go.
struct LockHolder {
    explicit LockHolder(const char* name) {
        int ready[2];
        int release[2];
        if (pipe(ready) != 0 || pipe(release) != 0) return;
        pid = fork();
        if (pid == 0) {
            close(ready[0]);
            close(release[1]);
            const int fd = open(name, O_RDWR);
            struct flock lock {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            const char state = (fd >= 0 && fcntl(fd, F_SETLK, &lock) == 0) ? 'L' : 'E';
            if (write(ready[1], &state, 1) != 1) _exit(1);
            char ignored;
            while (read(release[0], &ignored, 1) > 0) {
            }
            _exit(0);
        }
        close(ready[1]);
        close(release[0]);
        releaseEnd = release[1];
        char state = 0;
        if (read(ready[0], &state, 1) == 1) locked = state == 'L';
        close(ready[0]);
    }
    ~LockHolder() {
        if (releaseEnd >= 0) close(releaseEnd);
        if (pid > 0) waitpid(pid, nullptr, 0);
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    pid_t pid = -1;
    int releaseEnd = -1;
    bool locked = false;
};

TEST(HistoryFileRun, FileLockedByAnotherProcessIsPermissionDenied) {
    ScratchDirectory scratch;
    writeFile("bimodem.log", sampleLog());
    writeFile("talwnd.his", "older history\r\n");
    LockHolder holder("talwnd.his");
    ASSERT_TRUE(holder.locked);
    const RunResult result = runTalwnd({.environment = {"CMDLINE=talwnd /H"}});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(contains(result.output, failureLine("Permission denied"))) << result.output;
    EXPECT_EQ(readFile("talwnd.his"), "older history\r\n");
}

// Starts the program with standard output to /dev/null, held back until the
// gate is opened, and returns its process id.
pid_t startHeldBack(const int gate[2]) {
    const pid_t child = fork();
    if (child == 0) {
        close(gate[1]);
        char ignored;
        while (read(gate[0], &ignored, 1) > 0) {
        }
        const int quiet = open("/dev/null", O_RDWR);
        dup2(quiet, 0);
        dup2(quiet, 1);
        char* argv[] = {const_cast<char*>(TALWND_BINARY), nullptr};
        char* envp[] = {const_cast<char*>("CMDLINE=talwnd /H"), nullptr};
        execve(TALWND_BINARY, argv, envp);
        _exit(127);
    }
    return child;
}

TEST(HistoryFileRun, TwoRunsAtOnceAppendTwoWholeBlocks) {
    ScratchDirectory scratch;
    writeFile("bimodem.log", sampleLog());
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    const std::string before = todaysDate();
    const pid_t first = startHeldBack(gate);
    const pid_t second = startHeldBack(gate);
    close(gate[0]);
    close(gate[1]);  // both start now
    int status = 0;
    waitpid(first, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    waitpid(second, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string after = todaysDate();
    expectSampleBlocks(before, after, 2);
}

}  // namespace
}  // namespace talwnd::testing
