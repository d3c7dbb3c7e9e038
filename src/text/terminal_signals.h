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
// instead: by SIGINT, SIGTERM or "q" on the terminal, which its wait
// (log/follow_wait.h) sees.

#include <csignal>
#include <cstdint>
#include <optional>

#include "text/terminal_renderer.h"

namespace talwnd {

// The signals whose handling is the run's, as bits.
struct TakenSignals {
    std::uint64_t bits = 0;
};

// The terminal that a display on one holds.
struct HeldTerminal {
    int inputFd;
    int outputFd;
    bool inputIsTerminal;  // its modes are saved and given back too
    bool colour;           // the cursor shown on a signal with colours reset
};

// The signals a display takes from its opening, into `taken`, cleared
// first. Ctrl-C does not interrupt the run, and a file size limit ends the
// write that reaches it (EFBIG), not the run, until the process ends. Then,
// on a terminal, the terminal is held: its modes are saved, it is put in
// the run's mode (keys unechoed), and the signals that must give it back
// are taken. Elsewhere a
// reader of the output that went away ends the output, not the run. A
// signal ignored when the run started (as under nohup) stays ignored.
void takeDisplaySignals(TakenSignals& taken, const std::optional<HeldTerminal>& terminal);
// Where the cursor goes when a signal ends the run; nowhere until first set,
// and nowhere again after row 0.
void cursorOnSignal(TerminalPosition at);
// Whether the terminal was resized or the run continued after a suspension
// since the last call: nothing of what it shows is known.
bool terminalDisturbed();
// The signals taken back to their default handling; SIGXFSZ stays ignored.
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

// A follow's wait (log/follow_wait.h) begins and ends here, around its
// poll, with what it watches besides its own descriptor.
struct FollowWatch {
    bool endAsked;   // by a signal or a key, now or before
    bool disturbed;  // a resize or a continue since the last wait
    // The terminal whose keys the wait reads; -1 for none, and while the run
    // is not in its foreground, since a read from the background would stop
    // it.
    int keysFd;
    int outputFd;  // a pipe or socket whose reader's going ends the wait; -1 for none
    // The mask the wait's poll lets the signals in with.
    sigset_t unblocked;
};
// Blocks the signals that end or disturb the follow until the wait's poll
// lets them in: one that comes before the poll is not lost in between.
FollowWatch beginFollowWait();
// After the poll, with the events the keys' terminal had (0 for none): the
// keys read, "q" asking the follow to end. Whether the follow was asked to
// end; the disturbance counts as seen, and the signals are let in again.
bool endFollowWait(const FollowWatch& watch, short keysEvents);

}  // namespace talwnd
