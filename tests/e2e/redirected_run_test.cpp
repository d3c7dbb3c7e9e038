// The program with its standard output going to a pipe: the stream holds the
// written texts and CR LF line ends only, nothing for colours, clearing or
// cursor moves, so the whole run can be compared byte for byte.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/generated_logs.h"
#include "support/run_talwnd.h"
#include "support/scratch_directory.h"
#include "support/summary_layout.h"

namespace talwnd::testing {
namespace {

// The stream is compared against the frame drawn with the date of either end
// of the run, in case the run spans midnight.
void expectFrameThen(const std::string& dateBefore, const std::string& dateAfter, const std::string& output,
                     const std::string& rest) {
    const std::string withBefore = crlfLines(frameRows(dateBefore)) + rest;
    const std::string withAfter = crlfLines(frameRows(dateAfter)) + rest;
    if (output != withAfter) {
        EXPECT_EQ(output, withBefore);
    }
}

// One refresh: the sixteen figures in refresh order, each ending its line,
// the two seconds fields preceded by ":".
std::string refresh(const std::vector<std::string>& figures) {
    std::string stream;
    for (std::size_t i = 0; i < figures.size(); ++i) {
        if (i == 13 || i == 15) stream += ":";
        stream += figures[i] + "\r\n";
    }
    return stream;
}

std::string failureLine(const std::string& text) {
    return "\r\n" + text + " in module TALWND10 at address ";
}

TEST(RedirectedRun, FrameThenOneRefreshPerCompletedTransfer) {
    ScratchDirectory scratch;
    writeFile("bimodem.log",
              "D 12-19-2026 Bimodem 1.25 session log\r\n"
              "C Connect 14400/ARQ/V42BIS to SOMEWHERE\r\n"
              "14:09:25 1 S   975756    10:49 1501.6 ARCHIVE.ZIP\r\n"
              "14:23:41 0 R  Aborted: carrier lost        QMODEM45.ZIP\r\n"
              "14:04:57 1 R  1156422    12:26 1549.2 UTILS.ARC\r\n"
              "14:10:48 1 S    15691     0:59 1598.4 NODELIST.A45\r\n"
              "14:40:52 0 S  Aborted: remote cancelled    NODELIST.A45\r\n");
    const std::string before = todaysDate();
    const RunResult result = runTalwnd({.environment = {}});
    const std::string after = todaysDate();
    EXPECT_EQ(result.exitStatus, 0);

    // After the upload: the combined average is half the upload average.
    const std::string first = refresh({"     1", "     0", "   975,756", "         0", "  0", "  0", " 1501.6",
                                       "    0.0", "     1", "   975,756", "  0", "  750.8", "    10", "49",
                                       "     0", " 0"});
    // After the download that follows the download abort.
    const std::string second = refresh({"     1", "     1", "   975,756", " 1,156,422", "  0", "  1", " 1501.6",
                                        " 1549.2", "     2", " 2,132,178", "  1", " 1525.4", "    10", "49",
                                        "    12", "26"});
    // After the second upload: 49 + 59 seconds carry into a minute; the
    // upload abort after it is never shown.
    const std::string third = refresh({"     2", "     1", "   991,447", " 1,156,422", "  0", "  1", " 1550.0",
                                       " 1549.2", "     3", " 2,147,869", "  1", " 1549.6", "    11", "48",
                                       "    12", "26"});
    expectFrameThen(before, after, result.output, first + second + third);
}

TEST(RedirectedRun, EmptyLogGivesTheFrameOnly) {
    ScratchDirectory scratch;
    writeFile("bimodem.log", "");
    const std::string before = todaysDate();
    const RunResult result = runTalwnd({.environment = {"CMDLINE=talwnd"}});
    const std::string after = todaysDate();
    EXPECT_EQ(result.exitStatus, 0);
    expectFrameThen(before, after, result.output, "");
}

TEST(RedirectedRun, MissingLogReportsFileNotFoundAndWritesNoReport) {
    ScratchDirectory scratch;
    const std::string before = todaysDate();
    const RunResult result = runTalwnd({.environment = {"CMDLINE=talwnd /H"}});
    const std::string after = todaysDate();
    EXPECT_EQ(result.exitStatus, 1);
    expectFrameThen(before, after, result.output, "\r\nFile not found in module TALWND10 at address 0001:0010\r\n");
    EXPECT_FALSE(std::filesystem::exists("talwnd.his"));
}

// The failure line after the frame: the text and an address of four and four
// upper-case hexadecimal digits, then the end of the stream; the status 1.
void expectFailureAfterFrame(const RunResult& result, const std::string& text) {
    EXPECT_EQ(result.exitStatus, 1);
    const std::string frame = crlfLines(frameRows(todaysDate()));
    ASSERT_GE(result.output.size(), frame.size());
    const std::string tail = result.output.substr(frame.size());
    EXPECT_TRUE(std::regex_match(tail, std::regex(failureLine(text) + "[0-9A-F]{4}:[0-9A-F]{4}\r\n")))
        << "after the frame: " << tail;
}

TEST(RedirectedRun, LogThatIsADirectoryIsAnAccessError) {
    ScratchDirectory scratch;
    std::filesystem::create_directory("bimodem.log");
    expectFailureAfterFrame(runTalwnd(), "Path/File access error");
}

TEST(RedirectedRun, UnreadableLogIsAnAccessError) {
    ScratchDirectory scratch;
    std::filesystem::permissions(scratch.path, std::filesystem::perms::all);
    writeFile("bimodem.log", "14:04:57 1 R  1156422    12:26 1549.2 A\r\n");
    ::chmod("bimodem.log", 0);
    if (geteuid() != 0 && ::access("bimodem.log", R_OK) == 0) GTEST_SKIP() << "this user reads files of any mode";
    expectFailureAfterFrame(runTalwnd({.environment = {}, .unprivileged = true}), "Path/File access error");
}

TEST(RedirectedRun, RemovedCurrentDirectoryIsPathNotFound) {
    ScratchDirectory scratch;
    std::filesystem::create_directory("gone");
    expectFailureAfterFrame(
        runTalwndInRemovedDirectory(scratch.path / "gone", {.environment = {"CMDLINE=talwnd /H"}, .unprivileged = false}),
        "Path not found");
}

struct MalformedField {
    const char* name;
    const char* line;
    const char* failure;
};

class MalformedFieldRun : public ::testing::TestWithParam<MalformedField> {};

TEST_P(MalformedFieldRun, StopsTheRunBeforeAnyRefresh) {
    ScratchDirectory scratch;
    writeFile("bimodem.log", std::string(GetParam().line) + "\r\n");
    expectFailureAfterFrame(runTalwnd(), GetParam().failure);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, MalformedFieldRun,
    ::testing::Values(MalformedField{"ByteCountBeyond32Bits", "14:04:57 1 R     1E10    12:26 1549.2 A", "Overflow"},
                      MalformedField{"PercentAfterFraction", "14:04:57 1 R    12.5%    12:26 1549.2 A",
                                     "Type mismatch"},
                      MalformedField{"PercentAfterExponent", "14:04:57 1 R    1E2 %    12:26 1549.2 A",
                                     "Type mismatch"},
                      MalformedField{"RateBeyondDoubleRange", "14:04:57 1 R     1000    12:26 1E999  A",
                                     "Overflow"}),
    [](const ::testing::TestParamInfo<MalformedField>& field) { return std::string(field.param.name); });

// Where the system refuses the run every thread, it does all the work on its
// own and writes the same bytes. The log is several megabytes, large enough
// for any use of threads the run would make.
TEST(RedirectedRun, WithoutThreadsTheSameStream) {
    if (!talwndRunsNatively()) GTEST_SKIP() << "an emulator cannot run without threads of its own";
    constexpr int transfers = 120'000;
    for (const bool failing : {false, true}) {
        ScratchDirectory scratch;
        writeFile("bimodem.log", longLog(failing, transfers));
        const RunResult threaded = runTalwnd({.environment = {}});
        // Under the address sanitizer, its leak check at exit needs a thread.
        const RunResult alone = runTalwnd({.environment = {"ASAN_OPTIONS=detect_leaks=0"}, .noThreads = true});
        EXPECT_EQ(threaded.exitStatus, failing ? 1 : 0);
        EXPECT_EQ(alone.exitStatus, failing ? 1 : 0);
        EXPECT_GT(alone.output.size(), std::size_t{transfers} * 100);
        EXPECT_TRUE(alone.output == threaded.output) << (failing ? "with" : "without") << " a failing line";
    }
}

// A log that is a pipe: the run ends at the failing line, without waiting for
// the writer to close the pipe.
TEST(RedirectedRun, FailureInAPipeDoesNotWaitForItsEnd) {
    ScratchDirectory scratch;
    ASSERT_EQ(mkfifo("bimodem.log", 0600), 0);
    std::future<RunResult> run = std::async(std::launch::async, [] { return runTalwnd({.environment = {}}); });
    const int pipe = open("bimodem.log", O_WRONLY);
    ASSERT_GE(pipe, 0);
    const std::string lines = longLog(true);
    ASSERT_EQ(write(pipe, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
    const bool ended = run.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    close(pipe);
    EXPECT_TRUE(ended);
    const RunResult result = run.get();
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.output.find(failureLine("Overflow")), std::string::npos);
}

}  // namespace
}  // namespace talwnd::testing
