#pragma once
// The program reads and writes its files in the current directory; a fuzz
// target that drives it does so in a fresh directory of its own, entered
// only around the program's calls, so that the fuzzer's relative paths
// (corpus, artifacts) keep their meaning.

namespace talwnd::fuzz {

// Makes the private directory the current one, creating it on the first
// call under $TMPDIR (or /dev/shm, or /tmp); it is removed with its files at
// exit.
void enterPrivateDirectory();
// Goes back to the directory that was current before.
void leavePrivateDirectory();

}  // namespace talwnd::fuzz
