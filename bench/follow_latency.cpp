// Times how soon a follow shows an appended transfer: talwnd --follow runs
// with its standard output on a pipe, in the current directory, whose
// bimodem.log this program appends transfers to, one at a time; for each,
// the time from the append's write to the arrival of the 16th figure line
// of its refresh on the pipe.
//
//   follow_latency TALWND APPENDS OUT
//
// The log is made anew with one transfer. OUT gets one line for each
// append, its latency in seconds; standard output the p50, p99 and max.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <string_view>
#include <vector>

extern char** environ;

namespace {

constexpr std::string_view transfer = "14:09:25 1 S   975756    10:49 1501.6 ARCHIVE.ZIP\r\n";
// The frame's lines before the first refresh, and the lines of a refresh.
constexpr int frameLines = 19;
constexpr int refreshLines = 16;

double now() {
    timespec time{};
    clock_gettime(CLOCK_MONOTONIC, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
}

// Reads the pipe until `lines` more line ends have come; false at its end.
bool awaitLines(int pipe, int lines) {
    char bytes[4096];
    while (lines > 0) {
        const ssize_t got = read(pipe, bytes, sizeof bytes);
        if (got <= 0) return false;
        lines -= static_cast<int>(std::count(bytes, bytes + got, '\n'));
    }
    return lines == 0;
}

void pause(long nanoseconds) {
    timespec rest{0, nanoseconds};
    while (nanosleep(&rest, &rest) != 0) {
    }
}

int usage() {
    std::fputs("usage: follow_latency TALWND APPENDS OUT\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return usage();
    const std::string_view count(argv[2]);
    unsigned appends = 0;
    const auto [rest, error] = std::from_chars(count.data(), count.data() + count.size(), appends);
    if (error != std::errc{} || rest != count.data() + count.size() || appends == 0) return usage();
    std::FILE* out = std::fopen(argv[3], "w");
    const int log = open("bimodem.log", O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
    if (out == nullptr || log < 0) {
        std::perror("follow_latency");
        return 1;
    }
    if (write(log, transfer.data(), transfer.size()) != static_cast<ssize_t>(transfer.size())) return 1;
    int ends[2];
    if (pipe(ends) != 0) return 1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
    posix_spawn_file_actions_addclose(&actions, ends[0]);
    char follow[] = "--follow";
    char* command[] = {argv[1], follow, nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, argv[1], &actions, nullptr, command, environ) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    close(ends[1]);
    bool shown = awaitLines(ends[0], frameLines + refreshLines);
    std::vector<double> latencies;
    for (unsigned i = 0; shown && i < appends; ++i) {
        // The follow waits again between appends, as it does between the
        // transfers of a real log.
        pause(20'000'000);
        const double start = now();
        if (write(log, transfer.data(), transfer.size()) != static_cast<ssize_t>(transfer.size())) return 1;
        shown = awaitLines(ends[0], refreshLines);
        latencies.push_back(now() - start);
        std::fprintf(out, "%.6f\n", latencies.back());
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    std::fclose(out);
    if (!shown) {
        std::fputs("follow_latency: the follow's output ended early\n", stderr);
        return 1;
    }
    std::sort(latencies.begin(), latencies.end());
    const auto at = [&](double share) {
        const auto place = static_cast<std::size_t>(share * static_cast<double>(latencies.size()));
        return latencies[std::min(latencies.size() - 1, place)];
    };
    std::printf("latency over %zu appends: p50 %.2f ms, p99 %.2f ms, max %.2f ms\n", latencies.size(),
                at(0.5) * 1e3, at(0.99) * 1e3, latencies.back() * 1e3);
    return 0;
}
