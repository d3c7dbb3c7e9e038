#pragma once
// Runs the real talwnd binary in the current directory with its standard
// input from /dev/null and its standard output captured, and its standard
// error where asked.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace talwnd::testing {

struct RunOptions {
    std::vector<std::string> environment;  // "NAME=value" entries; nothing else is passed
    bool unprivileged = false;             // bound by file modes: as root, run as the user nobody
    bool noThreads = false;                // with every thread it asks for refused
    std::size_t addressSpaceLimit = 0;     // bytes of address space it may use (prlimit --as); 0 for no limit
    std::vector<std::string> arguments{};  // after the program's name, which is the binary's path
    std::optional<std::vector<std::string>> argv{};  // instead: the whole vector, name included; may be empty
    std::string outputFile{};              // standard output opened from this file instead of captured
    bool readerGone = false;               // standard output a pipe that nobody reads any more
    bool captureStandardError = false;     // else it is the test's own
};

struct RunResult {
    int exitStatus = -1;  // -1 when it did not exit normally
    int signal = 0;       // the signal that ended it, if one did
    std::string output;
    std::string standardError;  // where captured
};

RunResult runTalwnd(const RunOptions& options = {});
// Whether the binary is a program of this machine, rather than a script
// that runs it under an emulator (which needs threads of its own).
bool talwndRunsNatively();
// The same, started in `directory`, which is removed just before.
RunResult runTalwndInRemovedDirectory(const std::filesystem::path& directory, const RunOptions& options);

}  // namespace talwnd::testing
