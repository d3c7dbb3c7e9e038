#pragma once
// The display on a terminal: the screen model drawn with ANSI sequences in
// UTF-8 (no colour when NO_COLOR is set and not empty). The model takes
// every operation at once; the terminal is brought up to date from it
// whenever the run asks (updateDisplay). While it is open, typed keys are
// not echoed, the cursor is hidden, Ctrl-C does not interrupt the run and a
// signal that ends the process gives the terminal back first.

#include "text/diagnostic.h"
#include "text/display_output.h"
#include "text/terminal_renderer.h"
#include "text/terminal_signals.h"
#include "text/text_console.h"

namespace talwnd {

// Large (about 70 KiB): one for the whole run.
struct TerminalDisplay {
    int inputFd = 0;
    bool inputIsTerminal = false;  // a key can be awaited
    DisplayOutput output;
    TakenSignals signals;
    TerminalView view;
    HeldNotes notes;  // for standard error once the display is closed
};

// Takes over the terminal on `outputFd` for the console, before its first
// operation; a key can be awaited where `inputFd` is a terminal too. Closing
// the display (closeDisplay) makes the final update, shows the cursor at the
// model's cursor and gives the terminal's mode and the signals back. On a
// terminal too small for the 80 × 25 summary, the cursor goes instead on a
// fresh row below what the terminal shows of it (continueBelowSummary, done
// once, after which the display is that of the text below the summary), and
// standard error gets a note that the summary needs 80 × 25, with the
// terminal's size. Notes for standard error (noteOnDisplay) come after the
// display is closed, before that one.
void openTerminalDisplay(TextConsole& console, TerminalDisplay& terminal, int inputFd, int outputFd);

}  // namespace talwnd
