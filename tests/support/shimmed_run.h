#pragma once
// Runs the real talwnd binary in the current directory with the write shim
// preloaded where one of its settings is asked for (see
// shim/write_shim.cpp), under a file size limit or as another user where
// asked, its standard input from /dev/null and its standard
// output to a file, with no other descriptor of the test. Every run is
// ended by SIGALRM after a minute at most.

#include <sys/resource.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "support/run_talwnd.h"

namespace talwnd::testing {

struct ShimmedOptions {
    std::string cmdline = "talwnd /H";
    std::string errorOutput{};         // where the standard error goes; the test's own when empty
    std::string output = "/dev/null";  // where the standard output goes...
    int outputFd = -1;                 // ...unless it goes to this descriptor
    std::string countFile{};           // the shim's record of write calls; none when empty
    long delayMilliseconds = 0;        // before each write to a report file
    int holdIn = -1;                   // the shim waits for a byte here before each write...
    int holdOut = -1;                  // ...after writing a byte here
    bool noLocks = false;              // locks fail as on a file system without them
    int writeError = 0;                // each write to a report file fails with this errno...
    long firstWriteBytes = -1;         // ...but the first, cut to this many bytes, where not -1
    bool noUnnamedFiles = false;       // unnamed files fail as on a file system without them
    rlim_t fileSizeLimit = RLIM_INFINITY;
    int gate = -1;                     // a pipe's reading end: the run starts at the pipe's end
    uid_t user = 0;                    // else run as this user and group, through setpriv
};

// Whether the shim can be preloaded: not into a binary run by an emulator.
bool shimUsable();
pid_t startShimmed(const ShimmedOptions& options);
// The exit status, or 128 plus the signal that ended the run.
int waitForRun(pid_t run);
// Starts, waits, and gives the exit status.
int runShimmed(const ShimmedOptions& options);
// The same with the standard output captured through a pipe, which no file
// size limit shortens.
RunResult runShimmedCapturing(ShimmedOptions options);

}  // namespace talwnd::testing
