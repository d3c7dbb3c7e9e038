#pragma once
// How many helper threads a run uses, decided once at start. Threads pay only
// on a log big enough to keep them busy, and only with processors to run them
// on: those in this process's affinity mask, fewer where a cgroup's CPU quota
// buys less time than that.

#include <cstdint>
#include <optional>
#include <string_view>

namespace talwnd {

struct ThreadPlan {
    unsigned scanWorkers = 0;     // threads that split the log into lines and take their fields
    unsigned refreshWorkers = 0;  // threads that make a redirected stream's refreshes

    bool any() const { return scanWorkers + refreshWorkers != 0; }
};

// Below these sizes of log helpers cost more to start and feed than they
// save, and no thread is started (bench/README.md has the timings).
// - On a terminal, and redirected with three helpers or more (one scan
//   worker and two refresh workers), from the same size.
// - Redirected with fewer helpers, a lone scan worker pays only from a far
//   larger size: every refresh is made and written there, and this thread
//   makes them all.
inline constexpr std::uint64_t threadedLogSize = std::uint64_t{768} << 10;
inline constexpr std::uint64_t threadedStreamLogSize = std::uint64_t{8} << 20;

struct RunShape {
    std::optional<std::uint64_t> plainLogSize;  // the log's size where it is a plain file
    bool redirected = false;                    // every refresh goes to a redirected stream
    unsigned processors = 1;                    // usable by this process, at least one
};

ThreadPlan planThreads(const RunShape& shape);

// Whole processors in a cgroup v2 "cpu.max" text ("QUOTA PERIOD", or "max
// PERIOD" for none), rounded down but at least one; nothing where there is no
// quota or the text is not of that form.
std::optional<unsigned> quotaProcessors(std::string_view cpuMax);
// The same from cgroup v1's "cpu.cfs_quota_us" ("-1" for none) and
// "cpu.cfs_period_us" texts.
std::optional<unsigned> quotaProcessors(std::string_view cfsQuota, std::string_view cfsPeriod);
// The cgroup v2 path ("0::PATH") in a /proc/self/cgroup text; nothing for a
// path outside this cgroup namespace ("/..").
std::optional<std::string_view> unifiedCgroupPath(std::string_view procSelfCgroup);
// The same for the cgroup v1 hierarchy that holds the cpu controller
// ("4:cpu,cpuacct:PATH").
std::optional<std::string_view> cpuCgroupPath(std::string_view procSelfCgroup);
// The cgroup holding `path`, one level up; nothing above the root "/".
std::optional<std::string_view> parentCgroup(std::string_view path);

// The processors that the CPU quotas allow: the smallest quota of this
// process's cgroup and of every cgroup above it, in the cgroup v2 hierarchy
// and in cgroup v1's cpu controller, wherever /proc/self/mountinfo says they
// are mounted. `systemRoot` is the directory that stands for "/" ("" for the
// system's own); nothing where no quota is set or none can be read.
std::optional<unsigned> quotaProcessorsUnder(std::string_view systemRoot);

// The processors this process may use, from its affinity mask and the CPU
// quotas.
unsigned usableProcessors();

}  // namespace talwnd
