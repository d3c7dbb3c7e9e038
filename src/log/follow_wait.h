#pragma once
// The wait of a follow of the log between its reads: for the log's own
// descriptor (inotify's, or a pipe's), the clock, the follow's signals and
// keys, and the output's reader. It stands beside the followed log, whose
// wait it is; the signals' state it looks at and the mask it waits with stay
// with the rest of the signal handling (text/terminal_signals.h), which sets
// them.

#include <cstdint>

namespace talwnd {

enum class FollowWake : std::uint8_t {
    endAsked,    // by a signal or a key, now or before
    event,       // the descriptor waited on is readable
    outputGone,  // the reader of the output went away
    disturbed,   // another signal the run handles, or another key: the display may need drawing anew
    timedOut,
};

// Waits until `eventFd` is readable (none where -1), `milliseconds` have
// passed (none where -1), a signal or key comes, or the output's reader
// goes, and nothing else: the keys, only while the run is in the
// terminal's foreground, since a read from the background would stop it. A
// resize or a continue since the last wait ends it at once, also one that
// came after the display last looked (terminalDisturbed).
FollowWake awaitFollowWake(int eventFd, int milliseconds);

}  // namespace talwnd
