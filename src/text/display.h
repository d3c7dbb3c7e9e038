#pragma once
// Where the text console's operations reach the user, decided once at start
// for the whole run: a terminal (terminal_display.h), a dumb terminal
// (dumb_terminal_display.h), a redirected stream (stream_display.h), or,
// in tests and tools, nowhere beyond the screen model
// (the display of a console nobody opened). Each kind is one table of
// operations, filled once; opening a display puts its table in the console
// with its state, and nothing afterwards asks which kind it is.

#include <string_view>

namespace talwnd {

struct TextConsole;

struct DisplayOperations {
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
    // Whether a key can be awaited: standard input and output are terminals.
    bool (*keyWaitPossible)(const TextConsole& console);
    // Where a key can be awaited: brings the display up to date, pauses
    // briefly, discards the keys pressed so far and waits for one key press,
    // unechoed, Ctrl-C included; a key that sends several bytes counts as
    // one and leaves nothing behind.
    void (*awaitKey)(TextConsole& console);
    // Before a failure report: on a terminal too small for the 80 × 25
    // summary, brings it up to date, puts the cursor on a fresh row below
    // what was drawn, and has the text and line ends that follow written
    // from there as they come, as UTF-8; on a dumb terminal, has them
    // written as they come. Elsewhere, and when done once, nothing.
    void (*continueBelow)(TextConsole& console);
    // The errno of the write the output refused, 0 where it took every byte.
    int (*refusal)(const TextConsole& console);
    // A message for standard error (writeDiagnostic), one of the program's
    // own texts: on a terminal held until the display closes, as the note
    // of a terminal too small is, each message once; on a redirected
    // stream written at once; on the model alone dropped.
    void (*note)(TextConsole& console, std::string_view message);
    // What the user sees is not known any more (a terminal may have
    // discarded output not yet sent): the next update draws all of it.
    // Nothing where the display shows no screen.
    void (*redrawAll)(TextConsole& console);
};

// The screen model alone: every operation lands in the model, and updating
// and closing do nothing.
extern const DisplayOperations modelOnlyDisplay;

struct Display {
    const DisplayOperations* operations = &modelOnlyDisplay;
    void* state = nullptr;  // the opened kind's own, for its operations alone
};

// The state that a kind's operations were opened with.
template <class State>
State& displayState(const Display& display) {
    return *static_cast<State*>(display.state);
}

// The operations of the console's display, for the code above the console.
void updateDisplay(TextConsole& console);
// Leaves the console with the model alone. Returns the errno of the write
// the output refused, up to and during the close; 0 where there was none.
int closeDisplay(TextConsole& console);
void continueBelowSummary(TextConsole& console);
bool keyWaitPossible(const TextConsole& console);
void awaitKeyPress(TextConsole& console);
void noteOnDisplay(TextConsole& console, std::string_view message);
// The errno of the write the output refused so far, 0 where it took every
// byte: it takes no more.
int outputRefusal(const TextConsole& console);
void redrawWholeDisplay(TextConsole& console);

// The note of a display with no summary to wait for: on standard error at
// once.
void noteAtOnce(TextConsole& console, std::string_view message);

}  // namespace talwnd
