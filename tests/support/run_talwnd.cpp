/*
 * Starts the program in a forked child and gathers its output and the way it ended. Both run
 * functions share one helper, which builds the argument and environment vectors before the fork,
 * sets up directory, limit and descriptors in the child, and in the parent reads captured output
 * before it waits. A separate check looks at the binary's first bytes.
 */
#include "support/run_talwnd.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>
#include <string_view>

namespace talwnd::testing {

namespace {

RunResult run(const RunOptions& options, const std::filesystem::path& removedDirectory) {
    std::vector<std::string> arguments;
    // Root reads and writes files whatever their mode, so it runs the program
    // as the user nobody; another user is bound by the modes already.
    if (options.unprivileged && geteuid() == 0)
        arguments = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
    // The wrappers nest, each executing what follows it: with both options set and the test run as
    // root, the vector is setpriv and its options, then the thread refuser, then the binary and
    // its arguments.
    if (options.noThreads) arguments.emplace_back(TALWND_REFUSE_THREADS);
    arguments.emplace_back(TALWND_BINARY);
    arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());
    // A vector of its own starts the binary directly, with whatever name it gives.
    if (options.argv) arguments = *options.argv;
    // These pointers lead into the strings of `arguments`, which must not change or go away before
    // the exec.
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    // Kept apart from argv[0], since a vector given by the test may be empty or carry another
    // name.
    std::string path = options.argv ? std::string(TALWND_BINARY) : arguments.front();
    std::vector<std::string> environment = options.environment;
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) throw std::runtime_error("pipe failed");
    // The program writes a few lines there at most, which the pipe holds
    // until the standard output has been read to its end.
    int errorEnds[2] = {-1, -1};
    if (options.captureStandardError && pipe(errorEnds) != 0) throw std::runtime_error("pipe failed");
    const pid_t child = fork();
    if (child == 0) {
        // The child enters the directory first and then removes it, so it runs in one that no
        // longer has a name. rmdir takes only an empty directory.
        if (!removedDirectory.empty() &&
            (chdir(removedDirectory.c_str()) != 0 || rmdir(removedDirectory.c_str()) != 0))
            _exit(126);
        const rlimit addressSpace{options.addressSpaceLimit, options.addressSpaceLimit};
        if (options.addressSpaceLimit != 0 && setrlimit(RLIMIT_AS, &addressSpace) != 0) _exit(125);
        const int input = open("/dev/null", O_RDONLY);
        dup2(input, 0);
        const int output = options.outputFile.empty() ? pipeEnds[1] : open(options.outputFile.c_str(), O_WRONLY);
        dup2(output, 1);
        // The child gives up its read end too; otherwise a pipe whose reader is gone would still
        // have one, and writing to it would not fail.
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        if (options.captureStandardError) {
            dup2(errorEnds[1], 2);
            close(errorEnds[0]);
            close(errorEnds[1]);
        }
        execve(path.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    // The parent's copy of the write end must go, or the read below would never see the end of the
    // output.
    close(pipeEnds[1]);
    if (options.captureStandardError) close(errorEnds[1]);
    if (options.readerGone) close(pipeEnds[0]);
    RunResult result;
    char buffer[65536];
    if (!options.readerGone) {
        for (ssize_t count; (count = read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
            if (count < 0) break;
            result.output.append(buffer, static_cast<std::size_t>(count));
        }
        close(pipeEnds[0]);
    }
    if (options.captureStandardError) {
        for (ssize_t count; (count = read(errorEnds[0], buffer, sizeof buffer)) > 0;)
            result.standardError.append(buffer, static_cast<std::size_t>(count));
        close(errorEnds[0]);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Just one of the two fields is set: after a normal exit `signal` stays 0, after a fatal
    // signal `exitStatus` stays -1.
    if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    return result;
}

}  // namespace

RunResult runTalwnd(const RunOptions& options) { return run(options, {}); }

bool talwndRunsNatively() {
    std::ifstream binary(TALWND_BINARY, std::ios::binary);
    char magic[4] = {};
    binary.read(magic, sizeof magic);
    // The literal is split because a hex escape takes every hex digit after it, and the E would
    // count as one. A missing or shorter file leaves zeros in `magic` and gives false.
    return std::string_view(magic, sizeof magic) == "\x7f" "ELF";
}

RunResult runTalwndInRemovedDirectory(const std::filesystem::path& directory, const RunOptions& options) {
    return run(options, directory);
}

}  // namespace talwnd::testing
