#pragma once
// Where the text console's operations reach the user.
//
// When the standard output is a terminal, the screen model is drawn on it
// (ANSI sequences, UTF-8; no colour when NO_COLOR is set and not empty). The
// model takes every operation at once; the terminal is brought up to date
// from it at most 50 times a second and whenever the run asks. When the
// standard output is anything else, it receives the bytes of Write text as
// they stand and each Line end as CR LF, through a 64 KiB buffer.
//
// The run uses it in this order:
//   ConsoleOutput output;        large (about 70 KiB): one for the whole run
//   openConsoleOutput(output);   before the first console operation
//   console.output = &output;
//   ... console operations; after every figure refresh, when
//       displayUpdateDue() (a flag test), updateDisplay(console)
//   reportFailure (app/failure_report.h) on a failure: it brings the
//       display up to date and waits for the key where that applies
//   closeConsoleOutput(console); at every end, after a failure report too
//
// From openConsoleOutput to closeConsoleOutput, Ctrl-C does not interrupt
// the run. On a terminal, typed keys are not echoed, the cursor is hidden,
// and a signal that ends the process gives the terminal back first.

#include <signal.h>

#include <cstdint>
#include <string_view>

#include "text/output_buffer.h"
#include "text/terminal_renderer.h"
#include "text/text_console.h"

namespace talwnd {

enum class OutputKind : std::uint8_t { closed, terminal, redirected };

struct ConsoleOutput {
    OutputKind kind = OutputKind::closed;
    int inputFd = 0;
    int outputFd = 1;
    bool inputIsTerminal = false;
    bool writeFailed = false;     // nothing more is written once the output refused bytes
    bool readerGone = false;      // the refusal was a closed pipe (EPIPE): the reader's choice
    bool belowSummary = false;    // a small terminal's summary is finished; text goes on below it
    std::uint64_t takenSignals = 0;  // the signals whose handling is this output's, as bits
    TerminalView view;
    OutputBuffer buffer;
};

// Decides once, from the standard streams, how the console is shown, and
// takes over the terminal where there is one.
void openConsoleOutput(ConsoleOutput& output, int inputFd = 0, int outputFd = 1);
// Whether a fiftieth of a second has passed since the terminal was last
// brought up to date; never on a redirected stream.
bool displayUpdateDue();
// Whether the user sees the screen only when the display is brought up to
// date (a terminal), rather than every byte written (a redirected stream).
bool displayShowsOnlyUpdates(const TextConsole& console);
// Brings the terminal up to date now; writes out a redirected stream's buffer.
void updateDisplay(TextConsole& console);
// The final update, the cursor shown at the model's cursor, the terminal's
// mode and the signals given back, the redirected buffer written out.
// Detaches the output from the console.
void closeConsoleOutput(TextConsole& console);

// Whether bytes for the standard output were refused for another reason
// than a reader that closed its pipe.
bool outputRefused(const ConsoleOutput& output);

// On a terminal too small for the 80 × 25 summary: brings it up to date, puts
// the cursor on a fresh row below what was drawn, and has the text and line
// ends that follow written from there as they come, as UTF-8. Elsewhere, and
// when done once, nothing. Before a failure report; closeConsoleOutput does
// it at the end of the run, and then writes to standard error that the
// summary needs 80 × 25, with the terminal's size.
void continueBelowSummary(TextConsole& console);

// Whether a key can be awaited: standard input and output are terminals.
bool keyWaitPossible(const TextConsole& console);
// Brings the terminal up to date, pauses briefly, discards the keys pressed
// so far and waits for one key press, unechoed, Ctrl-C included; a key that
// sends several bytes counts as one and leaves nothing behind.
void awaitKeyPress(TextConsole& console);

// While one lives, every signal but the faults a thread raises itself is
// held back from this thread; threads started meanwhile keep that, so the
// signals handled here always interrupt the run's own thread.
struct SignalsHeld {
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;
    sigset_t previous;
};

// What the console operations hand on to the output.
void outputText(ConsoleOutput& output, std::string_view text);
void outputLineEnd(ConsoleOutput& output);
void outputClear(ConsoleOutput& output);

}  // namespace talwnd
