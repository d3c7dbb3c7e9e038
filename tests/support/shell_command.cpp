/*
 * Runs a shell command for its output, and polls a condition up to a deadline.
 */
#include "support/shell_command.h"

#include <cstdio>
#include <thread>

namespace talwnd::testing {

std::string commandOutput(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    // A command that could not be started looks the same as one that wrote nothing; the exit
    // status is not reported either.
    if (pipe == nullptr) return output;
    char buffer[4096];
    for (std::size_t count; (count = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, count);
    pclose(pipe);
    return output;
}

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One last look counts a condition that came true during the final sleep, and checks once even
    // when the limit is zero.
    return condition();
}

}  // namespace talwnd::testing
