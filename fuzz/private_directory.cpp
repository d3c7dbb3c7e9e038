/*
 * Makes one temporary directory per process and switches into it and back around the caller's
 * work. Calls to enter and leave must alternate, since a single descriptor holds the way back.
 */
#include "private_directory.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "check.h"

namespace talwnd::fuzz {
namespace {

struct Directories {
    std::filesystem::path own;
    int previous = -1;
};

Directories& directories() {
    static Directories state;
    return state;
}

void removeOwnDirectory() {
    std::error_code ignored;
    // The error code overload keeps a failed removal from throwing inside an exit handler.
    std::filesystem::remove_all(directories().own, ignored);
}

std::filesystem::path parentDirectory() {
    if (const char* tmp = std::getenv("TMPDIR"); tmp != nullptr && *tmp != '\0') return tmp;
    // Memory-backed, so that the files written for every input cost no disk
    // traffic.
    std::error_code error;
    if (std::filesystem::is_directory("/dev/shm", error)) return "/dev/shm";
    return "/tmp";
}

}  // namespace

void enterPrivateDirectory() {
    Directories& state = directories();
    if (state.own.empty()) {
        // Absolute, so that the path still works for later entries and the removal at exit,
        // whatever directory is then current.
        std::string pattern = (std::filesystem::absolute(parentDirectory()) / "talwnd-fuzz-XXXXXX").string();
        require(mkdtemp(pattern.data()) != nullptr, "a private directory can be made");
        state.own = pattern;
        // Registered after the static state was built, so the handler runs before that state is
        // destroyed.
        std::atexit(removeOwnDirectory);
    }
    state.previous = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    require(state.previous >= 0 && chdir(state.own.c_str()) == 0, "the private directory can be entered");
}

void leavePrivateDirectory() {
    Directories& state = directories();
    require(fchdir(state.previous) == 0, "the previous directory can be entered again");
    close(state.previous);
    state.previous = -1;
}

}  // namespace talwnd::fuzz
