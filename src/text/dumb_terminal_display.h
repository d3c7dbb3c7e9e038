#pragma once
// The display on a dumb terminal (TERM=dumb: an editor's shell buffer, a
// serial console), which takes text and line ends and nothing else: no
// frame, no colour, no cursor move or hiding, no escape sequence at all.
// The screen model takes the summary, which is never drawn; from
// continueBelowSummary on (the summary's text once the log is read, a
// failure report), text and line ends reach the terminal as they come. The
// text is in the locale's character set: UTF-8, or else the code page 437
// bytes as they stand; a line end is "\n", which the terminal maps as it
// wants. While it is open, typed keys are not echoed, Ctrl-C does not
// interrupt the run and a signal that ends the process gives the terminal's
// mode back first.

#include "text/diagnostic.h"
#include "text/display_output.h"
#include "text/terminal_signals.h"
#include "text/text_console.h"

namespace talwnd {

// Large (64 KiB): one for the whole run.
struct DumbTerminalDisplay {
    int inputFd = 0;
    bool inputIsTerminal = false;  // a key can be awaited
    bool utf8 = false;             // else the code page 437 bytes as they stand
    DisplayOutput output;
    TakenSignals signals;
    HeldNotes notes;  // for standard error once the display is closed
};

// Whether the character set of the locale that the environment names for
// characters (LC_ALL, LC_CTYPE, LANG) is UTF-8; false where that locale is
// not installed. Leaves the process's own locale as it is.
bool localeIsUtf8();

// Takes over the dumb terminal on `outputFd` for the console, before its
// first operation, writing UTF-8 where `utf8` is set; a key can be awaited
// where `inputFd` is a terminal too. Closing the display (closeDisplay)
// writes out what is left and gives the terminal's mode and the signals
// back; notes for standard error (noteOnDisplay) come after that.
void openDumbTerminalDisplay(TextConsole& console, DumbTerminalDisplay& terminal, int inputFd, int outputFd,
                             bool utf8);

}  // namespace talwnd
