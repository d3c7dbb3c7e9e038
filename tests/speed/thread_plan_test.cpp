/*
 * Checks how many helper threads a run gets and how many processors it may count on. The plan
 * tests feed planThreads a made-up RunShape, so their results do not depend on the machine. The
 * quota tests go from the parts to the whole: first the parsing of quota texts and of cgroup
 * paths, then quotaProcessorsUnder on complete cgroup file trees laid out under a scratch
 * directory. Only the UsableProcessors tests ask the running system, and the one that changes the
 * processor affinity does so in a child process.
 */
#include "speed/thread_plan.h"

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/scratch_directory.h"

namespace talwnd {
namespace {

// One row of the plan table: the shape of a run and the two worker counts expected for it. The
// name becomes part of the test's name, so it has to be unique and made of letters, digits and
// underscores only, as GoogleTest demands.
struct PlanCase {
    const char* name;
    RunShape shape;
    unsigned scanWorkers;
    unsigned refreshWorkers;
};

// Holds no state; it only ties PlanCase to the TEST_P below.
class PlanThreads : public ::testing::TestWithParam<PlanCase> {};

TEST_P(PlanThreads, StartsOnlyTheThreadsThatPay) {
    const PlanCase& c = GetParam();
    const ThreadPlan plan = planThreads(c.shape);
    EXPECT_EQ(plan.scanWorkers, c.scanWorkers);
    EXPECT_EQ(plan.refreshWorkers, c.refreshWorkers);
}

// 1 GiB, a size at which the log no longer limits the number of helpers in the rows below, so that
// the processors alone decide.
constexpr std::uint64_t big = std::uint64_t{1} << 30;

// A shape is the log's size, whether the output is redirected, and the processors. For a
// redirected run of 1 GiB on four processors or more, both kinds of worker add up to one less than
// the processors, until 15 helpers are reached: 1 + 2 on 4, 2 + 5 on 8, 7 + 7 on 15, 8 + 7 on 16
// and still 8 + 7 on 64. A smaller log sets a limit of its own: 2 MiB is four times 512 KiB, which
// with the two basic helpers makes 6, split 2 + 4. Runs on a terminal have no refresh workers.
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

// The one-text form reads a quota and a period from the same line, as in cgroup v2's cpu.max.
// 150000 / 100000 is 1.5 and gives 1; 50000 / 100000 would round down to 0 and is raised to 1,
// since a plan needs at least one processor. The line end may be absent.
TEST(CpuQuota, WholeProcessorsRoundedDownButAtLeastOne) {
    EXPECT_EQ(quotaProcessors("max 100000\n"), std::nullopt);
    EXPECT_EQ(quotaProcessors("200000 100000\n"), 2u);
    EXPECT_EQ(quotaProcessors("150000 100000\n"), 1u);
    EXPECT_EQ(quotaProcessors("50000 100000\n"), 1u);
    EXPECT_EQ(quotaProcessors("1000 1000000"), 1u);
    EXPECT_EQ(quotaProcessors("1600000 100000"), 16u);
    // Digits past what a count holds make no quota, rather than a quota of 0.
    EXPECT_EQ(quotaProcessors("123456789012345678901234 100000"), std::nullopt);
}

// In cgroup v1 the quota and the period come from two files, hence two texts. 250000 / 100000
// gives 2 here as well.
TEST(CpuQuota, CgroupV1QuotaAndPeriodInWholeProcessors) {
    EXPECT_EQ(quotaProcessors("250000\n", "100000\n"), 2u);
    EXPECT_EQ(quotaProcessors("50000\n", "100000\n"), 1u);
    // A quota of -1 is v1's way of saying there is no limit, a period of 0 cannot be divided by,
    // and "max" belongs to v2 only. The first element is spelled std::pair to fix the type of the
    // list; the bare braces after it convert to that.
    for (const auto& [quota, period] : {std::pair{"-1\n", "100000\n"}, {"100000\n", "0\n"}, {"", "100000\n"},
                                        {"100000\n", ""}, {"max\n", "100000\n"}})
        EXPECT_EQ(quotaProcessors(quota, period), std::nullopt) << '"' << quota << "\" \"" << period << '"';
}

TEST(CpuQuota, TextsOfAnotherFormHaveNoQuota) {
    // The form is strict: exactly two unsigned numbers with one space between them and at most a
    // line end after them. A lone number, a space in front or behind, a sign or a third number
    // each make the text count as no quota, and so does a period of 0.
    for (const char* text : {"", "\n", "100000", "100000 0\n", "x 100000\n", " 100000\n", "100000 \n",
                             "-1 100000\n", "100000 100000 5\n"})
        EXPECT_EQ(quotaProcessors(text), std::nullopt) << '"' << text << '"';
}

TEST(CgroupPath, TheUnifiedLineGivesThePath) {
    // The path starts after the second colon and stops before the line end, which must not get
    // into file names built from it.
    EXPECT_EQ(unifiedCgroupPath("0::/user.slice/user-1000.slice/session-2.scope\n"),
              "/user.slice/user-1000.slice/session-2.scope");
    // The unified line is known by its form "0::" and not by its place: here it comes last, after
    // two v1 lines.
    EXPECT_EQ(unifiedCgroupPath("12:cpu,cpuacct:/docker/abc\n1:name=systemd:/x\n0::/docker/abc\n"), "/docker/abc");
    EXPECT_EQ(unifiedCgroupPath("0::/"), "/");
    // Only cgroup v1 lines: no unified hierarchy to look in.
    EXPECT_EQ(unifiedCgroupPath("4:memory:/a\n1:cpu:/\n"), std::nullopt);
    EXPECT_EQ(unifiedCgroupPath(""), std::nullopt);
    // A path no longer reachable from this namespace.
    EXPECT_EQ(unifiedCgroupPath("0::/../elsewhere\n"), std::nullopt);
}

TEST(CgroupPath, TheCpuControllersLineGivesTheCgroupV1Path) {
    EXPECT_EQ(cpuCgroupPath("12:cpu,cpuacct:/docker/abc\n1:name=systemd:/x\n0::/docker/abc\n"), "/docker/abc");
    // The controllers are compared as whole names in a list split at commas, in any order. Looking
    // for a text that starts with "cpu" would stop at the cpuset line and give "/a".
    EXPECT_EQ(cpuCgroupPath("3:cpuset:/a\n2:cpuacct,cpu:/b\n"), "/b");
    EXPECT_EQ(cpuCgroupPath("1:cpu:/"), "/");
    // Controllers whose names only start with "cpu", and the unified line.
    EXPECT_EQ(cpuCgroupPath("3:cpuset:/a\n2:cpuacct:/b\n0::/c\n"), std::nullopt);
    // Refused like the unified line's "/../": such a path leads above the root that this process
    // can see.
    EXPECT_EQ(cpuCgroupPath("2:cpu:/../elsewhere\n"), std::nullopt);
}

// These steps carry the climb from a cgroup to those above it. "/a" has to give "/" and not an
// empty path, so that the root's own quota is looked at too, and the root has to give nothing, or
// the climb would not end.
TEST(CgroupPath, ParentsLeadUpToTheRoot) {
    EXPECT_EQ(parentCgroup("/a/b/c"), "/a/b");
    EXPECT_EQ(parentCgroup("/a/b"), "/a");
    EXPECT_EQ(parentCgroup("/a"), "/");
    EXPECT_EQ(parentCgroup("/"), std::nullopt);
}

// A system's cgroup files laid out under a scratch directory that stands for
// "/": its /proc/self/mountinfo and /proc/self/cgroup, and the files of the
// cgroups, each at its path from that root.
struct CgroupLayout {
    // Used twice: as the end of the test's name, and by PrintTo as the text shown for the
    // parameter.
    const char* name;
    std::string mountinfo;
    std::string cgroups;
    // Pairs of a path and the text to write there. Each path starts with "/", because it is
    // appended to the scratch directory's path as it is.
    std::vector<std::pair<std::string, std::string>> files;
    // The expected result; nullopt where no cgroup in sight sets a limit.
    std::optional<unsigned> processors;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CgroupLayout. Without it a failure would show the parameter as raw bytes.
void PrintTo(const CgroupLayout& layout, std::ostream* out) { *out << layout.name; }

class CpuQuotaLayouts : public ::testing::TestWithParam<CgroupLayout> {};

// Lays out the files of one layout and asks for its quota. Every cgroup from the process's own up
// to the mount's root counts, and the smallest quota wins: 200000 / 100000 below 400000 / 100000
// gives 2. Layouts may leave out the quota files of some cgroups, often the root's; such a cgroup
// sets no limit and does not end the climb.
TEST_P(CpuQuotaLayouts, TheSmallestQuotaOfTheCgroupAndThoseAbove) {
    const CgroupLayout& layout = GetParam();
    const testing::ScratchDirectory scratch;
    // A copy, as the parameter is const and the two /proc files are still to be added.
    std::vector<std::pair<std::string, std::string>> files = layout.files;
    files.emplace_back("/proc/self/mountinfo", layout.mountinfo);
    files.emplace_back("/proc/self/cgroup", layout.cgroups);
    for (const auto& [path, text] : files) {
        // Joined as strings on purpose: the path is absolute, and std::filesystem's operator/
        // would drop the scratch directory in front of it and name the real system's file.
        const std::filesystem::path file = scratch.path.string() + path;
        // Several files of a layout share directories; create_directories takes one that exists
        // already without an error.
        std::filesystem::create_directories(file.parent_path());
        testing::writeFile(file, text);
    }
    EXPECT_EQ(quotaProcessorsUnder(scratch.path.string()), layout.processors);
}

// mountinfo lines as the kernel writes them.
const std::string rootMount = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n";
// The fourth field is the mount's root within the hierarchy and the fifth the mount point. The
// fields before the lone "-" vary in number (some layouts have no "shared:"), so the file system
// type can only be found from that dash.
const std::string v2Mount =
    "30 22 0:26 / /sys/fs/cgroup rw,nosuid,nodev,noexec,relatime shared:4 - cgroup2 cgroup2 rw,nsdelegate\n";
// A v1 mount has the type cgroup, and its controllers stand among the options at the end. The
// comma in the mount point is part of the directory's name.
const std::string v1CpuMount =
    "35 30 0:30 / /sys/fs/cgroup/cpu,cpuacct rw,nosuid,nodev,noexec,relatime shared:12 - cgroup cgroup rw,cpu,cpuacct\n";
// In a hybrid layout the v2 hierarchy sits one directory below the usual place, next to the v1
// controllers.
const std::string hybridUnifiedMount =
    "31 30 0:27 / /sys/fs/cgroup/unified rw,nosuid,nodev,noexec,relatime shared:5 - cgroup2 cgroup2 rw\n";

// Far more than one 4 KiB read of mounts before the cgroup's.
std::string manyMounts() {
    // Each line has about 100 bytes, so 300 of them make nearly 30000, over seven reads of 4096
    // bytes. All are tmpfs, so none can be taken for a cgroup mount.
    std::string lines;
    for (int i = 0; i < 300; ++i)
        lines += std::to_string(100 + i) + " 22 0:" + std::to_string(100 + i) + " / /run/user/" +
                 std::to_string(i) + " rw,nosuid,nodev,relatime shared:90 - tmpfs tmpfs rw,size=1024k,mode=700\n";
    return lines;
}

// Many layouts hold a decoy with a quota of one processor at a path that must not be read, so a
// wrong path shows as 1. For the v1 container, the mount's root /docker/abc is taken off the path
// /docker/abc, which leaves the mount point itself and its 300000 / 100000 = 3. For /docker/abcdef
// the root matches as text but not at a "/", so nothing is read. In a mount point, \040 is the
// kernel's octal escape for a space and has to be decoded before the path is opened.
INSTANTIATE_TEST_SUITE_P(
    Layouts, CpuQuotaLayouts,
    ::testing::Values(
        CgroupLayout{"V2QuotaOnTheCgroupAbove",
                     rootMount + v2Mount,
                     "0::/user.slice/run.scope\n",
                     {{"/sys/fs/cgroup/user.slice/run.scope/cpu.max", "max 100000\n"},
                      {"/sys/fs/cgroup/user.slice/cpu.max", "300000 100000\n"}},
                     3},
        CgroupLayout{"V2TheCgroupsOwnQuotaSmallerThanTheOneAbove",
                     rootMount + v2Mount,
                     "0::/user.slice/run.scope\n",
                     {{"/sys/fs/cgroup/user.slice/run.scope/cpu.max", "200000 100000\n"},
                      {"/sys/fs/cgroup/user.slice/cpu.max", "400000 100000\n"}},
                     2},
        CgroupLayout{"V2NoQuota",
                     rootMount + v2Mount,
                     "0::/user.slice\n",
                     {{"/sys/fs/cgroup/user.slice/cpu.max", "max 100000\n"}},
                     std::nullopt},
        // The files at the usual place are not the hierarchy's, and not read.
        CgroupLayout{"V2MountedElsewhere",
                     rootMount + "40 22 0:26 / /run/cg2 rw,relatime shared:4 - cgroup2 none rw\n",
                     "0::/job\n",
                     {{"/run/cg2/job/cpu.max", "200000 100000\n"}, {"/sys/fs/cgroup/job/cpu.max", "100000 100000\n"}},
                     2},
        CgroupLayout{"V2MountPointWithASpace",
                     rootMount + "40 22 0:26 / /run/cgroup\\040two rw,relatime - cgroup2 none rw\n",
                     "0::/job\n",
                     {{"/run/cgroup two/job/cpu.max", "200000 100000\n"}},
                     2},
        CgroupLayout{"V2AfterMoreMountsThanOneRead",
                     rootMount + manyMounts() + v2Mount,
                     "0::/job\n",
                     {{"/sys/fs/cgroup/job/cpu.max", "200000 100000\n"}},
                     2},
        CgroupLayout{"NoCgroupMounted",
                     rootMount,
                     "0::/job\n",
                     {{"/sys/fs/cgroup/job/cpu.max", "100000 100000\n"}},
                     std::nullopt},
        CgroupLayout{"V1CpuAlone",
                     rootMount + "37 30 0:33 / /sys/fs/cgroup/cpu rw,relatime - cgroup cgroup rw,cpu\n",
                     "2:cpuacct:/\n1:cpu:/batch\n0::/\n",
                     {{"/sys/fs/cgroup/cpu/batch/cpu.cfs_quota_us", "250000\n"},
                      {"/sys/fs/cgroup/cpu/batch/cpu.cfs_period_us", "100000\n"}},
                     2},
        CgroupLayout{"V1CpuWithCpuacctQuotaOnTheCgroupAbove",
                     rootMount + v1CpuMount,
                     "4:cpu,cpuacct:/batch/job\n",
                     {{"/sys/fs/cgroup/cpu,cpuacct/batch/job/cpu.cfs_quota_us", "-1\n"},
                      {"/sys/fs/cgroup/cpu,cpuacct/batch/job/cpu.cfs_period_us", "100000\n"},
                      {"/sys/fs/cgroup/cpu,cpuacct/batch/cpu.cfs_quota_us", "50000\n"},
                      {"/sys/fs/cgroup/cpu,cpuacct/batch/cpu.cfs_period_us", "100000\n"},
                      {"/sys/fs/cgroup/cpu,cpuacct/cpu.cfs_quota_us", "-1\n"},
                      {"/sys/fs/cgroup/cpu,cpuacct/cpu.cfs_period_us", "100000\n"}},
                     1},
        CgroupLayout{"V1NoQuota",
                     rootMount + v1CpuMount,
                     "4:cpu,cpuacct:/batch\n",
                     {{"/sys/fs/cgroup/cpu,cpuacct/batch/cpu.cfs_quota_us", "-1\n"},
                      {"/sys/fs/cgroup/cpu,cpuacct/batch/cpu.cfs_period_us", "100000\n"}},
                     std::nullopt},
        // cpuset and cpuacct hold no quota, whatever files lie in them.
        CgroupLayout{"V1ControllersOtherThanCpu",
                     rootMount + "38 30 0:34 / /sys/fs/cgroup/cpuacct rw,relatime - cgroup cgroup rw,cpuacct\n" +
                         "39 30 0:35 / /sys/fs/cgroup/cpuset rw,relatime - cgroup cgroup rw,cpuset\n",
                     "3:cpuset:/a\n2:cpuacct:/a\n0::/\n",
                     {{"/sys/fs/cgroup/cpuacct/a/cpu.cfs_quota_us", "100000\n"},
                      {"/sys/fs/cgroup/cpuacct/a/cpu.cfs_period_us", "100000\n"},
                      {"/sys/fs/cgroup/cpuset/a/cpu.cfs_quota_us", "100000\n"},
                      {"/sys/fs/cgroup/cpuset/a/cpu.cfs_period_us", "100000\n"}},
                     std::nullopt},
        // The unified hierarchy of a hybrid layout has no cpu controller.
        CgroupLayout{"HybridQuotaInV1",
                     rootMount + "30 22 0:25 / /sys/fs/cgroup ro,relatime - tmpfs tmpfs ro,mode=755\n" +
                         hybridUnifiedMount + v1CpuMount,
                     "9:name=systemd:/batch\n4:cpu,cpuacct:/batch\n0::/batch\n",
                     {{"/sys/fs/cgroup/cpu,cpuacct/batch/cpu.cfs_quota_us", "300000\n"},
                      {"/sys/fs/cgroup/cpu,cpuacct/batch/cpu.cfs_period_us", "100000\n"}},
                     3},
        CgroupLayout{"HybridTheSmallerOfBothHierarchies",
                     rootMount + hybridUnifiedMount + v1CpuMount,
                     "4:cpu,cpuacct:/batch\n0::/batch\n",
                     {{"/sys/fs/cgroup/cpu,cpuacct/batch/cpu.cfs_quota_us", "300000\n"},
                      {"/sys/fs/cgroup/cpu,cpuacct/batch/cpu.cfs_period_us", "100000\n"},
                      {"/sys/fs/cgroup/unified/batch/cpu.max", "200000 100000\n"}},
                     2},
        // A container in a cgroup namespace sees its own cgroup as the root.
        CgroupLayout{"ContainerV2WithItsOwnNamespace",
                     "500 400 0:60 / / rw,relatime - overlay overlay rw\n"
                     "510 500 0:26 / /sys/fs/cgroup ro,nosuid,nodev,noexec,relatime - cgroup2 cgroup rw,nsdelegate\n",
                     "0::/\n",
                     {{"/sys/fs/cgroup/cpu.max", "200000 100000\n"}},
                     2},
        // Without one, the mount's root is the container's cgroup, and its
        // path in /proc/self/cgroup is the host's: the root is taken off.
        CgroupLayout{"ContainerV1SharingTheHostsNamespace",
                     "500 400 0:60 / / rw,relatime - overlay overlay rw\n"
                     "520 510 0:30 /docker/abc /sys/fs/cgroup/cpu,cpuacct ro,nosuid,nodev,noexec,relatime master:12 "
                     "- cgroup cgroup rw,cpu,cpuacct\n",
                     "5:cpu,cpuacct:/docker/abc\n",
                     {{"/sys/fs/cgroup/cpu,cpuacct/cpu.cfs_quota_us", "300000\n"},
                      {"/sys/fs/cgroup/cpu,cpuacct/cpu.cfs_period_us", "100000\n"},
                      {"/sys/fs/cgroup/cpu,cpuacct/docker/abc/cpu.cfs_quota_us", "100000\n"},
                      {"/sys/fs/cgroup/cpu,cpuacct/docker/abc/cpu.cfs_period_us", "100000\n"}},
                     3},
        CgroupLayout{"ContainerV2SharingTheHostsNamespaceInACgroupOfItsOwn",
                     "500 400 0:60 / / rw,relatime - overlay overlay rw\n"
                     "510 500 0:26 /system.slice/docker-abc.scope /sys/fs/cgroup ro,relatime - cgroup2 cgroup rw\n",
                     "0::/system.slice/docker-abc.scope/init\n",
                     {{"/sys/fs/cgroup/init/cpu.max", "max 100000\n"}, {"/sys/fs/cgroup/cpu.max", "300000 100000\n"}},
                     3},
        // A cgroup that is not below the mount's root is not in sight there,
        // though a name may begin like it.
        CgroupLayout{"ContainerCgroupOutsideTheMount",
                     "500 400 0:60 / / rw,relatime - overlay overlay rw\n"
                     "510 500 0:26 /docker/abc /sys/fs/cgroup ro,relatime - cgroup2 cgroup rw\n",
                     "0::/docker/abcdef\n",
                     {{"/sys/fs/cgroup/cpu.max", "100000 100000\n"},
                      {"/sys/fs/cgroup/def/cpu.max", "100000 100000\n"},
                      {"/sys/fs/cgroup/docker/abcdef/cpu.max", "100000 100000\n"}},
                     std::nullopt}),
    [](const ::testing::TestParamInfo<CgroupLayout>& c) { return std::string(c.param.name); });

// The scratch directory stays empty, so there is neither a mountinfo nor a cgroup file below it.
// The layouts run under the name Layouts/CpuQuotaLayouts, so this plain TEST does not clash with
// their fixture.
TEST(CpuQuotaLayouts, NoQuotaWhereTheProcessFilesCannotBeRead) {
    const testing::ScratchDirectory scratch;
    EXPECT_EQ(quotaProcessorsUnder(scratch.path.string()), std::nullopt);
}

TEST(UsableProcessors, AtLeastOneAndNoMoreThanTheSystemHas) {
    const unsigned processors = usableProcessors();
    EXPECT_GE(processors, 1u);
    // hardware_concurrency may return 0 when the count is not known; the max keeps the bound from
    // contradicting the check above it.
    EXPECT_LE(processors, std::max(1u, std::thread::hardware_concurrency()));
}

// As under "taskset -c N": a process bound to one processor has one, however
// many the machine has.
TEST(UsableProcessors, AnAffinityOfOneProcessorIsOne) {
    // The affinity is narrowed in a child, since in this process it would stay in force for the
    // tests that run later.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit on every path, so it neither goes on with the remaining tests
    // nor flushes output buffers copied from the parent. Its status tells the cases apart: 0 for
    // one processor, 1 for another count, 2 when the affinity could not be read or set.
    if (child == 0) {
        cpu_set_t set;
        CPU_ZERO(&set);
        // Starts from the processors this process may use, as processor 0 need not be among them:
        // with only 4 to 7 allowed, the loop below stops at 4. It does stop, because a process's
        // set is not empty.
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
    // The exit status means something only after a normal exit; a child ended by a signal fails
    // here instead.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace talwnd
