#pragma once
// The display of a run whose output is one document at its end (the JSON
// summary): the console's operations reach the screen model alone, and the
// output receives nothing but the document, written whole. While it is
// open, Ctrl-C does not interrupt the run, and a reader that went away ends
// the output, not the run. There is no key wait.

#include <string_view>

#include "text/display_output.h"
#include "text/terminal_signals.h"
#include "text/text_console.h"

namespace talwnd {

// Large (64 KiB): one for the whole run.
struct DocumentDisplay {
    DisplayOutput output;
    TakenSignals signals;
};

// Takes the console's display, from before its first operation, for a
// document to `outputFd`. Closing the display gives the signals back.
void openDocumentDisplay(TextConsole& console, DocumentDisplay& document, int outputFd);

// Writes the document's bytes to the output at once, on a console whose
// display is a document display.
void writeDocument(TextConsole& console, std::string_view bytes);

}  // namespace talwnd
