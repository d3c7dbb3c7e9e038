// The program under a limit of its address space (prlimit --as): helper
// threads and their buffers are optional, so a run that can start at all
// ends normally, with the same stream and report files as without the limit.

#include <gtest/gtest.h>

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
    std::string history;
    std::string ansi;
};

Outcome runWithReports(std::size_t addressSpaceLimit) {
    std::filesystem::remove("talwnd.his");
    std::filesystem::remove("talwnd.ans");
    Outcome outcome;
    outcome.result = runTalwnd({.environment = {"CMDLINE=talwnd /H /A"}, .addressSpaceLimit = addressSpaceLimit});
    if (std::filesystem::exists("talwnd.his")) outcome.history = readFile("talwnd.his");
    if (std::filesystem::exists("talwnd.ans")) outcome.ansi = readFile("talwnd.ans");
    return outcome;
}

TEST(MemoryLimit, EveryRunEndsNormallyWithTheSameOutput) {
    if (sanitized) GTEST_SKIP() << "a sanitizer needs more address space than these limits";
    if (!talwndRunsNatively()) GTEST_SKIP() << "an emulator needs more address space than these limits";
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
        EXPECT_TRUE(limited.result.output == free.result.output) << mebibytes << " MiB: another stream";
        EXPECT_EQ(limited.history, free.history) << mebibytes << " MiB";
        EXPECT_EQ(limited.ansi, free.ansi) << mebibytes << " MiB";
    }
}

}  // namespace
}  // namespace talwnd::testing
