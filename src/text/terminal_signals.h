#pragma once
// The run's signal handling, kept here with the state its handlers need,
// and every change of the terminal's modes. Ctrl-C never interrupts a run.
// On a terminal, a signal that ends the process gives the terminal back
// first (its modes, and the cursor shown below the summary), a suspension
// gives it back and takes it again on continuing, and a resize has the
// display drawn anew at its next update.
//
// The handlers are installed with SA_RESTART, so most calls go on by
// themselves after one; sleeps and polls never restart, and the code around
// them goes on after an interruption itself.
//
// A follow of the log (it reads the log as it grows) is ended on request
// instead: by SIGINT, SIGTERM or "q" on the terminal, which its wait sees.

#include <cstdint>

#include "text/terminal_renderer.h"

namespace talwnd {

// The signals whose handling is the run's, as bits.
struct TakenSignals {
    std::uint64_t bits = 0;
};

// Ctrl-C does not interrupt the run.
void ignoreInterrupt(TakenSignals& taken);
// A reader of the standard output that went away ends the output, not the run.
void ignoreBrokenPipe(TakenSignals& taken);
// A file size limit ends the write that reaches it (EFBIG), not the run.
void ignoreFileSizeLimit(TakenSignals& taken);
// Saves the terminal's modes, puts it in the run's mode (keys unechoed) and
// takes the signals that must give it back. A signal ignored when the run
// started (as under nohup) stays ignored.
void holdTerminal(TakenSignals& taken, int inputFd, int outputFd, bool inputIsTerminal, bool colour);
// Where the cursor goes when a signal ends the run; nowhere until first set,
// and nowhere again after row 0.
void cursorOnSignal(TerminalPosition at);
// Whether the terminal was resized or the run continued after a suspension
// since the last call: nothing of what it shows is known.
bool terminalDisturbed();
// The signals back to their default handling.
void giveSignalsBack(TakenSignals& taken);
// Pauses briefly, then waits for one key press on the terminal `inputFd`,
// unechoed, Ctrl-C included, the keys pressed before discarded; a key that sends several
// bytes counts as one and leaves nothing behind.
void awaitOneKey(int inputFd);
// The saved modes back; before giveSignalsBack, so that a signal that ends
// the run between the two still finds the terminal as it was.
void releaseTerminal();

// From now on SIGINT (Ctrl-C) and SIGTERM ask a follow to end, and so does
// "q" typed on `keysFd` where that is a terminal: the keys of a held
// terminal arrive one by one from then on, those of another terminal line
// by line. The signals are taken where the run took them or they have
// their default handling; one ignored when the run started stays ignored.
// The follow's wait also ends where `outputFd` is a pipe or a socket whose
// reader went away.
void endFollowOnRequest(TakenSignals& taken, int keysFd, int outputFd);
// SIGINT and SIGTERM back to what they did before endFollowOnRequest, once
// the follow has ended or failed: a wait after it (a failure report's key,
// a report file's lock) ends on SIGTERM again. Nothing where no follow took
// them.
void stopFollowOnRequest();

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
