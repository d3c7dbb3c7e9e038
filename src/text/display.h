#pragma once
// Where the text console's operations reach the user, decided once at start
// for the whole run: a terminal (terminal_display.h), a redirected stream
// (stream_display.h), or, in tests and tools, nowhere beyond the screen model
// (the display of a console nobody opened). Each kind fills in these
// operations when it is opened; nothing afterwards asks which kind it is.

#include <string_view>

namespace talwnd {

struct TextConsole;
struct TerminalDisplay;
struct StreamDisplay;

struct Display {
    // Write text and Line end: into the screen model, or, on a redirected
    // stream, straight to the stream.
    void (*text)(TextConsole& console, std::string_view text);
    void (*lineEnd)(TextConsole& console);
    // After Clear screen has cleared the model.
    void (*cleared)(TextConsole& console);
    // Brings what the user sees up to date with every operation so far.
    void (*update)(TextConsole& console);
    // The end of the run, after a failure report too: the final update, and
    // whatever the display took over at its opening given back.
    void (*close)(TextConsole& console);
    // Where a key can be awaited (standard input and output are terminals):
    // brings the display up to date, pauses briefly, discards the keys
    // pressed so far and waits for one key press, unechoed, Ctrl-C
    // included; a key that sends several bytes counts as one and leaves
    // nothing behind.
    void (*awaitKey)(TextConsole& console);
    // Before a failure report: on a terminal too small for the 80 × 25
    // summary, brings it up to date, puts the cursor on a fresh row below
    // what was drawn, and has the text and line ends that follow written
    // from there as they come, as UTF-8. Elsewhere, and when done once,
    // nothing.
    void (*continueBelow)(TextConsole& console);
    // Whether bytes for the output were refused for another reason than a
    // reader that closed its pipe.
    bool (*refused)(const TextConsole& console);
    bool keyWaitPossible;
    // The state of the kind opened, used by its own operations alone.
    TerminalDisplay* terminal;
    StreamDisplay* stream;
};

// The screen model alone: every operation lands in the model, and updating
// and closing do nothing.
Display modelOnlyDisplay();

// The operations of the console's display, for the code above the console.
void updateDisplay(TextConsole& console);
// Leaves the console with the model alone. Returns whether the output
// refused bytes for another reason than a closed pipe, up to and during the
// close.
bool closeDisplay(TextConsole& console);
void continueBelowSummary(TextConsole& console);
bool keyWaitPossible(const TextConsole& console);
void awaitKeyPress(TextConsole& console);

}  // namespace talwnd
