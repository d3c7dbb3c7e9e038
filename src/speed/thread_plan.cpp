#include "speed/thread_plan.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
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
    // Too many digits for the value is no value, not a small one.
    const std::from_chars_result read = std::from_chars(text.data(), end, value);
    if (text.empty() || read.ec != std::errc{} || read.ptr != end) return std::nullopt;
    return value;
}

std::string_view withoutNewline(std::string_view text) {
    if (text.ends_with('\n')) text.remove_suffix(1);
    return text;
}

std::optional<unsigned> wholeProcessors(std::optional<std::uint64_t> quota, std::optional<std::uint64_t> period) {
    if (!quota || !period || *period == 0) return std::nullopt;
    // A thread beyond the whole processors the quota buys would only wait
    // for it. No machine has more processors than an unsigned counts.
    const std::uint64_t whole = std::max<std::uint64_t>(1, *quota / *period);
    return static_cast<unsigned>(std::min<std::uint64_t>(whole, std::numeric_limits<unsigned>::max()));
}

}  // namespace

std::optional<unsigned> quotaProcessors(std::string_view cpuMax) {
    cpuMax = withoutNewline(cpuMax);
    const std::size_t space = cpuMax.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    return wholeProcessors(digitsValue(cpuMax.substr(0, space)), digitsValue(cpuMax.substr(space + 1)));
}

std::optional<unsigned> quotaProcessors(std::string_view cfsQuota, std::string_view cfsPeriod) {
    // "-1", no quota, is not digits alone.
    return wholeProcessors(digitsValue(withoutNewline(cfsQuota)), digitsValue(withoutNewline(cfsPeriod)));
}

namespace {

// The next field of a text of fields split by `separator`, taken off its front.
std::string_view takeField(std::string_view& text, char separator) {
    const std::size_t end = std::min(text.find(separator), text.size());
    const std::string_view field = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    return field;
}

// The controller whose hierarchy holds cgroup v1's CPU quotas.
constexpr std::string_view cpuController = "cpu";

bool listHolds(std::string_view commaList, std::string_view item) {
    while (!commaList.empty())
        if (takeField(commaList, ',') == item) return true;
    return false;
}

// The path on the first line of a /proc/self/cgroup text ("ID:CONTROLLERS:PATH")
// whose hierarchy `isWanted` accepts.
template <typename IsWanted>
std::optional<std::string_view> cgroupPath(std::string_view procSelfCgroup, IsWanted isWanted) {
    while (!procSelfCgroup.empty()) {
        std::string_view line = takeField(procSelfCgroup, '\n');
        const std::string_view hierarchy = takeField(line, ':');
        const std::string_view controllers = takeField(line, ':');
        if (!isWanted(hierarchy, controllers)) continue;
        if (!line.starts_with('/') || line == "/.." || line.starts_with("/../")) return std::nullopt;
        return line;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string_view> unifiedCgroupPath(std::string_view procSelfCgroup) {
    return cgroupPath(procSelfCgroup, [](std::string_view hierarchy, std::string_view controllers) {
        return hierarchy == "0" && controllers.empty();
    });
}

std::optional<std::string_view> cpuCgroupPath(std::string_view procSelfCgroup) {
    return cgroupPath(procSelfCgroup,
                      [](std::string_view, std::string_view controllers) { return listHolds(controllers, cpuController); });
}

std::optional<std::string_view> parentCgroup(std::string_view path) {
    if (path.size() <= 1) return std::nullopt;
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return std::nullopt;
    return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

namespace {

// A whole file of the system, or nothing where it cannot be read. Files under
// /proc come a page or so at a time, and /proc/self/mountinfo can run to many.
std::optional<std::string> readWholeFile(const std::string& path) {
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return std::nullopt;
    std::string text;
    std::array<char, 4096> block;
    for (;;) {
        const ssize_t count = read(descriptor, block.data(), block.size());
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) {
            close(descriptor);
            if (count < 0) return std::nullopt;
            return text;
        }
        text.append(block.data(), static_cast<std::size_t>(count));
    }
}

// The directory of the cgroup at `path` seen from a mount of its hierarchy
// whose root is `mountRoot`: the path below that root, "/" for the root
// itself; nothing for a cgroup outside the mount.
std::optional<std::string_view> pathBelowMountRoot(std::string_view path, std::string_view mountRoot) {
    if (mountRoot == "/") return path;
    if (!path.starts_with(mountRoot)) return std::nullopt;
    path.remove_prefix(mountRoot.size());
    if (path.empty()) return "/";
    if (!path.starts_with('/')) return std::nullopt;
    return path;
}

// A mountinfo field with its octal escapes ("\040" for a space) decoded.
std::string unescapedField(std::string_view field) {
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        const auto isOctal = [&](std::size_t at) { return at < field.size() && field[at] >= '0' && field[at] <= '7'; };
        if (field[i] == '\\' && isOctal(i + 1) && isOctal(i + 2) && isOctal(i + 3)) {
            text += static_cast<char>((field[i + 1] - '0') << 6 | (field[i + 2] - '0') << 3 | (field[i + 3] - '0'));
            i += 3;
        } else {
            text += field[i];
        }
    }
    return text;
}

// The fields of a /proc/self/mountinfo line that name a cgroup mount: ID
// PARENT MAJOR:MINOR ROOT MOUNT-POINT OPTIONS [OPTIONAL...] - TYPE SOURCE
// SUPER-OPTIONS. ROOT and MOUNT-POINT keep their octal escapes.
struct MountLine {
    std::string_view root;
    std::string_view point;
    std::string_view fileSystem;
    std::string_view superOptions;
};

MountLine mountLine(std::string_view line) {
    MountLine mount;
    for (int skipped = 0; skipped < 3; ++skipped) takeField(line, ' ');
    mount.root = takeField(line, ' ');
    mount.point = takeField(line, ' ');
    while (!line.empty() && takeField(line, ' ') != "-") {
    }
    mount.fileSystem = takeField(line, ' ');
    takeField(line, ' ');
    mount.superOptions = takeField(line, ' ');
    return mount;
}

// A hierarchy that can hold CPU quotas: the cgroup v2 hierarchy, or cgroup
// v1's with the cpu controller (alone or as "cpu,cpuacct").
struct QuotaHierarchy {
    std::string_view fileSystem;  // its type in /proc/self/mountinfo
    std::string_view controller;  // in its mount's super options, where it needs one
    std::optional<std::string_view> (*cgroupPath)(std::string_view procSelfCgroup);
    std::optional<unsigned> (*quotaIn)(const std::string& cgroupDirectory);
};

std::optional<unsigned> cpuMaxQuota(const std::string& cgroupDirectory) {
    const std::optional<std::string> cpuMax = readWholeFile(cgroupDirectory + "/cpu.max");
    return cpuMax ? quotaProcessors(*cpuMax) : std::nullopt;
}

std::optional<unsigned> cfsQuota(const std::string& cgroupDirectory) {
    const std::optional<std::string> quota = readWholeFile(cgroupDirectory + "/cpu.cfs_quota_us");
    if (!quota) return std::nullopt;
    const std::optional<std::string> period = readWholeFile(cgroupDirectory + "/cpu.cfs_period_us");
    return period ? quotaProcessors(*quota, *period) : std::nullopt;
}

void keepSmaller(std::optional<unsigned>& smallest, std::optional<unsigned> quota) {
    if (quota) smallest = std::min(smallest.value_or(*quota), *quota);
}

constexpr std::array quotaHierarchies{
    QuotaHierarchy{"cgroup2", "", unifiedCgroupPath, cpuMaxQuota},
    QuotaHierarchy{"cgroup", cpuController, cpuCgroupPath, cfsQuota},
};

// The smallest quota of the cgroup at `path` and of every one above it
// that a mount of its hierarchy shows.
std::optional<unsigned> smallestQuotaUpFrom(const QuotaHierarchy& hierarchy, std::string_view systemRoot,
                                            std::string_view mountPoint, std::string_view path) {
    std::optional<unsigned> smallest;
    for (std::optional<std::string_view> cgroup = path; cgroup; cgroup = parentCgroup(*cgroup)) {
        std::string directory(systemRoot);
        directory += mountPoint;
        if (*cgroup != "/") directory += *cgroup;
        keepSmaller(smallest, hierarchy.quotaIn(directory));
    }
    return smallest;
}

unsigned affinityProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(CPU_COUNT(&set));
    return std::thread::hardware_concurrency();
}

}  // namespace

std::optional<unsigned> quotaProcessorsUnder(std::string_view systemRoot) {
    const std::optional<std::string> mountinfo = readWholeFile(std::string(systemRoot) + "/proc/self/mountinfo");
    const std::optional<std::string> cgroups = readWholeFile(std::string(systemRoot) + "/proc/self/cgroup");
    if (!mountinfo || !cgroups) return std::nullopt;
    std::optional<unsigned> smallest;
    // A hierarchy mounted in several places is read in each: one may show
    // cgroups above another's root.
    for (std::string_view lines = *mountinfo; !lines.empty();) {
        const MountLine mount = mountLine(takeField(lines, '\n'));
        for (const QuotaHierarchy& hierarchy : quotaHierarchies) {
            if (mount.fileSystem != hierarchy.fileSystem) continue;
            if (!hierarchy.controller.empty() && !listHolds(mount.superOptions, hierarchy.controller)) continue;
            const std::optional<std::string_view> path = hierarchy.cgroupPath(*cgroups);
            const std::string mountRoot = unescapedField(mount.root);
            const std::optional<std::string_view> below = path ? pathBelowMountRoot(*path, mountRoot) : std::nullopt;
            if (!below) continue;
            keepSmaller(smallest, smallestQuotaUpFrom(hierarchy, systemRoot, unescapedField(mount.point), *below));
        }
    }
    return smallest;
}

unsigned usableProcessors() {
    const unsigned processors = std::max(1u, affinityProcessors());
    const std::optional<unsigned> quota = quotaProcessorsUnder("");
    return quota ? std::min(processors, *quota) : processors;
}

}  // namespace talwnd
