#include "speed/thread_plan.h"

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>

namespace talwnd {
namespace {

struct PlanCase {
    const char* name;
    RunShape shape;
    unsigned scanWorkers;
    unsigned refreshWorkers;
};

class PlanThreads : public ::testing::TestWithParam<PlanCase> {};

TEST_P(PlanThreads, StartsOnlyTheThreadsThatPay) {
    const PlanCase& c = GetParam();
    const ThreadPlan plan = planThreads(c.shape);
    EXPECT_EQ(plan.scanWorkers, c.scanWorkers);
    EXPECT_EQ(plan.refreshWorkers, c.refreshWorkers);
}

constexpr std::uint64_t big = std::uint64_t{1} << 30;

INSTANTIATE_TEST_SUITE_P(
    Shapes, PlanThreads,
    ::testing::Values(
        PlanCase{"OneProcessorNeverAnyHelper", {big, true, 1}, 0, 0},
        PlanCase{"EmptyLog", {0, true, 16}, 0, 0},
        PlanCase{"TerminalBelowTheThreadedSize", {threadedLogSize - 1, false, 16}, 0, 0},
        PlanCase{"TerminalAtTheThreadedSize", {threadedLogSize, false, 16}, 8, 0},
        PlanCase{"TerminalOnFourProcessors", {big, false, 4}, 3, 0},
        PlanCase{"TerminalOnTwoProcessorsTwoWorkers", {big, false, 2}, 2, 0},
        PlanCase{"RedirectedBelowTheThreadedSize", {threadedLogSize - 1, true, 16}, 0, 0},
        PlanCase{"RedirectedAtTheThreadedSizeOneScanAndTwoRefreshWorkers", {threadedLogSize, true, 16}, 1, 2},
        PlanCase{"RedirectedTwoHelpersAndOneForEach512KiB", {std::uint64_t{2} << 20, true, 16}, 2, 4},
        PlanCase{"RedirectedOnFifteenProcessorsAsManyScanAsRefreshWorkers", {big, true, 15}, 7, 7},
        PlanCase{"RedirectedOnManyProcessorsTheHelpersPastSevenRefreshWorkersScan", {big, true, 16}, 8, 7},
        PlanCase{"RedirectedOnMoreProcessorsThanHelpersPay", {big, true, 64}, 8, 7},
        PlanCase{"RedirectedOnTwoProcessors", {big, true, 2}, 1, 0},
        PlanCase{"RedirectedOnThreeProcessorsBelowTheLoneScanSize", {threadedStreamLogSize - 1, true, 3}, 0, 0},
        PlanCase{"RedirectedOnThreeProcessorsALoneScanWorker", {threadedStreamLogSize, true, 3}, 1, 0},
        PlanCase{"RedirectedOnFourProcessors", {big, true, 4}, 1, 2},
        PlanCase{"RedirectedOnSixProcessors", {big, true, 6}, 2, 3},
        PlanCase{"RedirectedOnSevenProcessors", {big, true, 7}, 2, 4},
        PlanCase{"RedirectedOnEightProcessors", {big, true, 8}, 2, 5},
        // A pipe's size is not known; its reads may wait, so the scan stays here.
        PlanCase{"PipeOnManyProcessors", {std::nullopt, true, 16}, 0, 0},
        PlanCase{"PipeOnATerminal", {std::nullopt, false, 16}, 0, 0}),
    [](const ::testing::TestParamInfo<PlanCase>& c) { return std::string(c.param.name); });

TEST(CpuQuota, WholeProcessorsRoundedDownButAtLeastOne) {
    EXPECT_EQ(quotaProcessors("max 100000\n"), std::nullopt);
    EXPECT_EQ(quotaProcessors("200000 100000\n"), 2u);
    EXPECT_EQ(quotaProcessors("150000 100000\n"), 1u);
    EXPECT_EQ(quotaProcessors("50000 100000\n"), 1u);
    EXPECT_EQ(quotaProcessors("1000 1000000"), 1u);
    EXPECT_EQ(quotaProcessors("1600000 100000"), 16u);
}

TEST(CpuQuota, TextsOfAnotherFormHaveNoQuota) {
    for (const char* text : {"", "\n", "100000", "100000 0\n", "x 100000\n", " 100000\n", "100000 \n",
                             "-1 100000\n", "100000 100000 5\n"})
        EXPECT_EQ(quotaProcessors(text), std::nullopt) << '"' << text << '"';
}

TEST(CgroupPath, TheUnifiedLineGivesThePath) {
    EXPECT_EQ(unifiedCgroupPath("0::/user.slice/user-1000.slice/session-2.scope\n"),
              "/user.slice/user-1000.slice/session-2.scope");
    EXPECT_EQ(unifiedCgroupPath("12:cpu,cpuacct:/docker/abc\n1:name=systemd:/x\n0::/docker/abc\n"), "/docker/abc");
    EXPECT_EQ(unifiedCgroupPath("0::/"), "/");
    // Only cgroup v1 lines: no unified hierarchy to look in.
    EXPECT_EQ(unifiedCgroupPath("4:memory:/a\n1:cpu:/\n"), std::nullopt);
    EXPECT_EQ(unifiedCgroupPath(""), std::nullopt);
    // A path no longer reachable from this namespace.
    EXPECT_EQ(unifiedCgroupPath("0::/../elsewhere\n"), std::nullopt);
}

TEST(CgroupPath, ParentsLeadUpToTheRoot) {
    EXPECT_EQ(parentCgroup("/a/b/c"), "/a/b");
    EXPECT_EQ(parentCgroup("/a/b"), "/a");
    EXPECT_EQ(parentCgroup("/a"), "/");
    EXPECT_EQ(parentCgroup("/"), std::nullopt);
}

TEST(UsableProcessors, AtLeastOneAndNoMoreThanTheSystemHas) {
    const unsigned processors = usableProcessors();
    EXPECT_GE(processors, 1u);
    EXPECT_LE(processors, std::max(1u, std::thread::hardware_concurrency()));
}

// As under "taskset -c N": a process bound to one processor has one, however
// many the machine has.
TEST(UsableProcessors, AnAffinityOfOneProcessorIsOne) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(0, sizeof set, &set) != 0) _exit(2);
        int first = 0;
        while (!CPU_ISSET(first, &set)) ++first;
        CPU_ZERO(&set);
        CPU_SET(first, &set);
        if (sched_setaffinity(0, sizeof set, &set) != 0) _exit(2);
        _exit(usableProcessors() == 1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace talwnd
