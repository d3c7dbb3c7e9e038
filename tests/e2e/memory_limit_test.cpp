// The program under a limit of its address space (prlimit --as): helper
// threads and their buffers are optional, so a run that can start at all
// ends normally, with the same stream and report files as without the
// limit; and where the limit leaves too little even for that, from the
// program's first statement on, it ends with the memory line, never by the
// runtime's terminate.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>

#include "support/generated_logs.h"
#include "support/run_talwnd.h"
#include "support/sanitized.h"
#include "support/scratch_directory.h"

namespace talwnd::testing {
namespace {

struct Outcome {
    RunResult result;
    std::string stream;
    std::string history;
    std::string ansi;
};

// A run of `talwnd /H /A` with its stream in a file, the report files
// removed before.
Outcome runWithReports(std::size_t addressSpaceLimit) {
    std::filesystem::remove("talwnd.his");
    std::filesystem::remove("talwnd.ans");
    writeFile("stream", "");
    Outcome outcome;
    outcome.result = runTalwnd({.environment = {"CMDLINE=talwnd /H /A"},
                                .addressSpaceLimit = addressSpaceLimit,
                                .outputFile = "stream",
                                .captureStandardError = true});
    outcome.stream = readFile("stream");
    if (std::filesystem::exists("talwnd.his")) outcome.history = readFile("talwnd.his");
    if (std::filesystem::exists("talwnd.ans")) outcome.ansi = readFile("talwnd.ans");
    return outcome;
}

void skipWhereTheLimitsDoNotServe() {
    if (sanitized) GTEST_SKIP() << "a sanitizer needs more address space than these limits";
    if (!talwndRunsNatively()) GTEST_SKIP() << "an emulator needs more address space than these limits";
}

TEST(MemoryLimit, EveryRunEndsNormallyWithTheSameOutput) {
    skipWhereTheLimitsDoNotServe();
    if (::testing::Test::IsSkipped()) return;
    ScratchDirectory scratch;
    // Big enough for every kind of helper thread.
    writeFile("bimodem.log", sparseLog(std::size_t{24} << 20));
    const Outcome free = runWithReports(0);
    ASSERT_EQ(free.result.exitStatus, 0);
    ASSERT_FALSE(free.history.empty());
    ASSERT_FALSE(free.ansi.empty());
    for (const std::size_t mebibytes : {16u, 24u, 32u, 40u, 48u, 56u, 64u, 96u, 128u}) {
        const Outcome limited = runWithReports(mebibytes << 20);
        EXPECT_EQ(limited.result.exitStatus, 0) << mebibytes << " MiB";
        EXPECT_TRUE(limited.stream == free.stream) << mebibytes << " MiB: another stream";
        EXPECT_EQ(limited.history, free.history) << mebibytes << " MiB";
        EXPECT_EQ(limited.ansi, free.ansi) << mebibytes << " MiB";
    }
}

// Every limit in steps of 16 KiB, from those where the loader cannot even
// start the program up to the first where the sample log's run succeeds.
// The band between (some tens of KiB) includes limits where the C++
// runtime could not set up its emergency pool for exceptions before main.
TEST(MemoryLimit, BelowWhatTheRunNeedsItEndsWithTheMemoryLine) {
    skipWhereTheLimitsDoNotServe();
    if (::testing::Test::IsSkipped()) return;
    ScratchDirectory scratch;
    writeFile("bimodem.log", readFile(std::filesystem::path(TALWND_SOURCE_DIR) / "examples" / "bimodem.log"));
    const Outcome free = runWithReports(0);
    ASSERT_EQ(free.result.exitStatus, 0);
    ASSERT_EQ(free.result.standardError, "");
    constexpr std::size_t step = std::size_t{16} << 10;
    bool started = false;
    for (std::size_t limit = step;; limit += step) {
        ASSERT_LT(limit, std::size_t{64} << 20) << "no run succeeded";
        const Outcome limited = runWithReports(limit);
        const std::string where = std::to_string(limit >> 10) + " KiB";
        // The loader's status, or the kernel's signal where it cannot map
        // the program at all.
        const bool notStarted = limited.result.exitStatus == 127 || limited.result.signal == SIGSEGV;
        if (!started && notStarted) continue;
        started = true;
        if (limited.result.exitStatus == 0) {
            EXPECT_EQ(limited.result.standardError, "") << where;
            EXPECT_TRUE(limited.stream == free.stream) << where << ": another stream";
            EXPECT_EQ(limited.history, free.history) << where;
            EXPECT_EQ(limited.ansi, free.ansi) << where;
            return;
        }
        ASSERT_EQ(limited.result.exitStatus, 1) << where << ", signal " << limited.result.signal;
        ASSERT_EQ(limited.result.standardError, "talwnd: memory exhausted\n") << where;
    }
}

}  // namespace
}  // namespace talwnd::testing
