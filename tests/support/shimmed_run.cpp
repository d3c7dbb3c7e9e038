/*
 * Runs the program with its writes watched or disturbed by a preloaded library, which takes its
 * orders from environment variables built here out of the options. Starting and waiting are
 * separate steps, so a test can act while the program runs or have several runs at once; the
 * process id from the first step goes to the second, which reaps the child. Two shorthands do both
 * steps, one of them also capturing standard output through a pipe.
 */
#include "support/shimmed_run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>


namespace talwnd::testing {

namespace {

constexpr unsigned runSeconds = 60;

}  // namespace

bool shimUsable() { return talwndRunsNatively(); }

pid_t startShimmed(const ShimmedOptions& options) {
    std::vector<std::string> environment = {"CMDLINE=" + options.cmdline};
    if (!options.countFile.empty() || options.delayMilliseconds > 0 || options.holdOut >= 0 || options.noLocks ||
        options.writeError != 0 || options.noUnnamedFiles) {
        environment.push_back(std::string("LD_PRELOAD=") + TALWND_WRITE_SHIM);
        // A sanitized binary wants its runtime first; the shim has none.
        environment.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
    }
    if (!options.countFile.empty()) environment.push_back("TALWND_SHIM_COUNT=" + options.countFile);
    if (options.delayMilliseconds > 0)
        environment.push_back("TALWND_SHIM_DELAY_MS=" + std::to_string(options.delayMilliseconds));
    if (options.holdOut >= 0)
        environment.push_back("TALWND_SHIM_HOLD=" + std::to_string(options.holdIn) + "," +
                              std::to_string(options.holdOut));
    if (options.noLocks) environment.push_back("TALWND_SHIM_NO_LOCKS=1");
    if (options.writeError != 0) environment.push_back("TALWND_SHIM_WRITE_ERROR=" + std::to_string(options.writeError));
    if (options.firstWriteBytes >= 0)
        environment.push_back("TALWND_SHIM_FIRST_WRITE_BYTES=" + std::to_string(options.firstWriteBytes));
    if (options.noUnnamedFiles) environment.push_back("TALWND_SHIM_NO_UNNAMED_FILES=1");
    std::vector<std::string> arguments;
    // setpriv replaces itself with the program, so the process id returned below is the program's
    // own in either case.
    if (options.user != 0)
        arguments = {"/usr/bin/setpriv", "--reuid=" + std::to_string(options.user),
                     "--regid=" + std::to_string(options.user), "--clear-groups", "--"};
    arguments.emplace_back(TALWND_BINARY);

    const pid_t child = fork();
    if (child != 0) return child;
    // Nothing else of the test's stays open, the gate's other end included.
    for (int fd = 3; fd < 1024; ++fd)
        if (fd != options.gate && fd != options.holdIn && fd != options.holdOut && fd != options.outputFd) close(fd);
    // The child waits here until every write end of the gate is closed. Bytes sent through it are
    // read and dropped without opening it, so closing one gate can release several runs together.
    if (options.gate >= 0) {
        char ignored;
        while (read(options.gate, &ignored, 1) > 0) {
        }
        close(options.gate);
    }
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    const int input = open("/dev/null", O_RDONLY);
    // Opened only after the gate, and before setpriv changes the user, so the test's own rights
    // decide whether the file can be created.
    const int output =
        options.outputFd >= 0 ? options.outputFd : open(options.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // _exit leaves out the exit handlers and buffered output that the child copied from the test
    // process. Its statuses tell the steps apart: 126 for the descriptors, 125 for the limit, 127
    // for the exec.
    if (input < 0 || output < 0 || dup2(input, 0) < 0 || dup2(output, 1) < 0) _exit(126);
    if (!options.errorOutput.empty()) {
        const int error = open(options.errorOutput.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (error < 0 || dup2(error, 2) < 0) _exit(126);
    }
    // Soft and hard limit are the same, so an unprivileged program cannot raise it. It bounds
    // regular files, standard output included when that is one, but not pipes.
    const rlimit size{options.fileSizeLimit, options.fileSizeLimit};
    if (setrlimit(RLIMIT_FSIZE, &size) != 0) _exit(125);
    // Survives the exec: a run that hangs ends instead of the test.
    alarm(runSeconds);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
}

int waitForRun(pid_t run) {
    int status = 0;
    if (waitpid(run, &status, 0) != run) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // A signal is folded into the status as shells do it: a run ended by the alarm, SIGALRM or 14,
    // gives 142. -1 is left for a failed wait.
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

int runShimmed(const ShimmedOptions& options) { return waitForRun(startShimmed(options)); }

// The options are taken by value, so setting the descriptor here does not touch the caller's copy.
RunResult runShimmedCapturing(ShimmedOptions options) {
    int ends[2];
    RunResult result;
    if (pipe(ends) != 0) return result;
    options.outputFd = ends[1];
    const pid_t run = startShimmed(options);
    // As long as this process held a write end, the loop below would not come to an end.
    close(ends[1]);
    char buffer[65536];
    for (ssize_t count; (count = read(ends[0], buffer, sizeof buffer)) > 0;)
        result.output.append(buffer, static_cast<std::size_t>(count));
    close(ends[0]);
    // Waiting comes after reading, since a program blocked on a full pipe could not exit. `signal`
    // stays 0 here; a death by signal shows only in `exitStatus`, as 137 for signal 9.
    result.exitStatus = waitForRun(run);
    return result;
}

}  // namespace talwnd::testing
