// The writer that takes no lock, for bench/appender-at-limit: appends
// numbered lines of 14 bytes ("line00000000" and CR LF), each with one
// write in append mode, one every INTERVAL microseconds by the monotonic
// clock, until its standard input ends; then prints how many it wrote.
//
//   line_appender FILE INTERVAL

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <string_view>

namespace {

constexpr long nanosecondsPerSecond = 1'000'000'000;

int usage() {
    std::fputs("usage: line_appender FILE INTERVAL\n", stderr);
    return 2;
}

void advance(timespec& time, long nanoseconds) {
    time.tv_nsec += nanoseconds;
    time.tv_sec += time.tv_nsec / nanosecondsPerSecond;
    time.tv_nsec %= nanosecondsPerSecond;
}

// Whether the standard input has ended, without waiting.
bool inputEnded() {
    pollfd input{0, POLLIN, 0};
    return poll(&input, 1, 0) > 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return usage();
    const std::string_view interval(argv[2]);
    long microseconds = 0;
    const auto [rest, error] = std::from_chars(interval.data(), interval.data() + interval.size(), microseconds);
    if (error != std::errc{} || rest != interval.data() + interval.size() || microseconds <= 0) return usage();
    const int file = open(argv[1], O_WRONLY | O_APPEND | O_CLOEXEC);
    if (file < 0) {
        std::perror(argv[1]);
        return 1;
    }
    // Sleeps end within a microsecond of their time, not the usual 50.
    prctl(PR_SET_TIMERSLACK, 1000L);
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    unsigned written = 0;
    while (!inputEnded()) {
        char line[16];
        std::snprintf(line, sizeof line, "line%08u\r\n", written);
        if (write(file, line, 14) != 14) {
            std::perror(argv[1]);
            return 1;
        }
        ++written;
        advance(next, microseconds * 1000);
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) == EINTR) {
        }
    }
    std::printf("%u\n", written);
    return 0;
}
