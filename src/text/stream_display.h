#pragma once
// The display of a redirected standard output (a file or a pipe): it
// receives the bytes of Write text as they stand and each Line end as CR LF,
// through a 64 KiB buffer, and nothing of Clear screen, Set colour and Place
// cursor; the screen model does not see the text. While it is open, Ctrl-C
// does not interrupt the run, and a reader that went away ends the output,
// not the run.

#include "text/display_output.h"
#include "text/terminal_signals.h"
#include "text/text_console.h"

namespace talwnd {

// Large (64 KiB): one for the whole run.
struct StreamDisplay {
    DisplayOutput output;
    TakenSignals signals;
};

// Sends the console's text to `outputFd`, from before its first operation.
// Updating the display writes out the buffer; closing it writes it out and
// gives the signals back.
void openStreamDisplay(TextConsole& console, StreamDisplay& stream, int outputFd);

}  // namespace talwnd
