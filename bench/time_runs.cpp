// Times many runs of one command for the whole-program benchmark, with as
// little of its own cost in each as it can: the command is started with
// posix_spawn, with this program's standard streams, and each run's wall
// time is taken around its spawn and wait only.
//
//   time_runs RUNS OUT COMMAND [ARGUMENT...]
//
// OUT gets one line for each run: its wall time in seconds and its exit
// status (the signal number plus 128 where a signal ended it).

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <string_view>
#include <vector>

extern char** environ;

namespace {

double now() {
    timespec time{};
    clock_gettime(CLOCK_MONOTONIC, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
}

int usage() {
    std::fputs("usage: time_runs RUNS OUT COMMAND [ARGUMENT...]\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return usage();
    const std::string_view count(argv[1]);
    unsigned runs = 0;
    const auto [rest, error] = std::from_chars(count.data(), count.data() + count.size(), runs);
    if (error != std::errc{} || rest != count.data() + count.size() || runs == 0) return usage();
    std::FILE* out = std::fopen(argv[2], "w");
    if (out == nullptr) {
        std::perror(argv[2]);
        return 1;
    }
    std::vector<double> times;
    std::vector<int> statuses;
    times.reserve(runs);
    statuses.reserve(runs);
    for (unsigned run = 0; run < runs; ++run) {
        const double start = now();
        pid_t child = 0;
        if (const int failed = posix_spawnp(&child, argv[3], nullptr, nullptr, argv + 3, environ); failed != 0) {
            errno = failed;
            std::perror(argv[3]);
            return 1;
        }
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        times.push_back(now() - start);
        statuses.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    }
    for (unsigned run = 0; run < runs; ++run) std::fprintf(out, "%.6f %d\n", times[run], statuses[run]);
    return std::fclose(out) == 0 ? 0 : 1;
}
