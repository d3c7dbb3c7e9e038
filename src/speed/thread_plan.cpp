#include "speed/thread_plan.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <string>
#include <thread>

#include "speed/chunk_scan.h"
#include "speed/stream_refreshes.h"

namespace talwnd {

ThreadPlan planThreads(const RunShape& shape) {
    // A log that is not a plain file is read here: its size is not known, and
    // a pipe could keep a worker waiting in a read when the run has to end.
    if (shape.processors <= 1 || !shape.plainLogSize) return {};
    const unsigned helpers = shape.processors - 1;
    ThreadPlan plan;
    if (!shape.redirected) {
        // The run's own thread folds what the scan's workers make, so they
        // get the other processors. The fold is light, as most batches fold
        // at once, and a lone worker would keep it waiting: there two
        // processors get two workers.
        if (*shape.plainLogSize >= threadedLogSize)
            plan.scanWorkers = std::min<unsigned>(maxChunkWorkers, std::max(2u, helpers));
        return plan;
    }
    // Redirected, the refreshes are most of the work, some twice the scan's,
    // and a refresh worker makes them at about half the speed of this thread,
    // its records and bytes travelling between two processors: two of them,
    // beside a scan worker, leave this thread little but the writing. With
    // fewer helpers one scan worker, and this thread makes every refresh.
    if (helpers < 3) {
        if (*shape.plainLogSize >= threadedStreamLogSize) plan.scanWorkers = 1;
        return plan;
    }
    if (*shape.plainLogSize < threadedLogSize) return plan;
    // Two helpers and one for each 512 KiB of log, so three from 768 KiB: a
    // small log keeps few of them busy. About a third of them scan (one of
    // three or four, two of five to seven), and the rest make refreshes,
    // seven at most. The helpers past seven refresh workers scan: a log with
    // few transfers needs them there, and one with many loses little.
    const unsigned paying =
        static_cast<unsigned>(std::min<std::uint64_t>(helpers, 2 + (*shape.plainLogSize >> 19)));
    plan.refreshWorkers = std::min(maxRefreshWorkers, paying - (paying + 1) / 3);
    plan.scanWorkers = std::min<unsigned>(maxChunkWorkers, paying - plan.refreshWorkers);
    return plan;
}

namespace {

// The value of a text made of decimal digits only.
std::optional<std::uint64_t> digitsValue(std::string_view text) {
    std::uint64_t value = 0;
    const char* const end = text.data() + text.size();
    if (text.empty() || std::from_chars(text.data(), end, value).ptr != end) return std::nullopt;
    return value;
}

}  // namespace

std::optional<unsigned> quotaProcessors(std::string_view cpuMax) {
    if (cpuMax.ends_with('\n')) cpuMax.remove_suffix(1);
    const std::size_t space = cpuMax.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    const std::optional<std::uint64_t> quota = digitsValue(cpuMax.substr(0, space));
    const std::optional<std::uint64_t> period = digitsValue(cpuMax.substr(space + 1));
    if (!quota || !period || *period == 0) return std::nullopt;
    // A thread beyond the whole processors the quota buys would only wait
    // for it. No machine has more processors than an unsigned counts.
    const std::uint64_t whole = std::max<std::uint64_t>(1, *quota / *period);
    return static_cast<unsigned>(std::min<std::uint64_t>(whole, std::numeric_limits<unsigned>::max()));
}

std::optional<std::string_view> unifiedCgroupPath(std::string_view procSelfCgroup) {
    for (std::size_t start = 0; start < procSelfCgroup.size();) {
        std::size_t end = procSelfCgroup.find('\n', start);
        if (end == std::string_view::npos) end = procSelfCgroup.size();
        const std::string_view line = procSelfCgroup.substr(start, end - start);
        if (line.starts_with("0::/")) {
            const std::string_view path = line.substr(3);
            if (path.starts_with("/..")) return std::nullopt;
            return path;
        }
        start = end + 1;
    }
    return std::nullopt;
}

std::optional<std::string_view> parentCgroup(std::string_view path) {
    if (path.size() <= 1) return std::nullopt;
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return std::nullopt;
    return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

namespace {

// The start of a small file of the system, or nothing where it cannot be read.
std::optional<std::string_view> readSmallFile(const std::string& path, std::array<char, 4096>& buffer) {
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return std::nullopt;
    const ssize_t count = read(descriptor, buffer.data(), buffer.size());
    close(descriptor);
    if (count < 0) return std::nullopt;
    return std::string_view(buffer.data(), static_cast<std::size_t>(count));
}

unsigned affinityProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(CPU_COUNT(&set));
    return std::thread::hardware_concurrency();
}

}  // namespace

unsigned usableProcessors() {
    unsigned processors = std::max(1u, affinityProcessors());
    std::array<char, 4096> cgroups{};
    const std::optional<std::string_view> text = readSmallFile("/proc/self/cgroup", cgroups);
    if (!text) return processors;
    // A quota set on any cgroup above this one holds for this one as well.
    for (std::optional<std::string_view> path = unifiedCgroupPath(*text); path; path = parentCgroup(*path)) {
        std::array<char, 4096> cpuMax{};
        std::string file = "/sys/fs/cgroup";
        if (*path != "/") file += *path;
        file += "/cpu.max";
        if (const std::optional<std::string_view> limit = readSmallFile(file, cpuMax))
            if (const std::optional<unsigned> quota = quotaProcessors(*limit)) processors = std::min(processors, *quota);
    }
    return processors;
}

}  // namespace talwnd
