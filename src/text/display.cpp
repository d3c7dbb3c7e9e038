/*
 * Forwards each console operation through the function pointers in its display, with do-nothing
 * functions standing in where only the screen model exists.
 */
#include "text/display.h"

#include "text/text_console.h"

namespace talwnd {
namespace {

void nothing(TextConsole&) {}
bool neverRefused(const TextConsole&) { return false; }

}  // namespace

Display modelOnlyDisplay() {
    return {modelText, modelLineEnd, nothing, nothing, nothing, nothing, nothing, neverRefused, false, nullptr, nullptr};
}

void updateDisplay(TextConsole& console) { console.display.update(console); }

bool closeDisplay(TextConsole& console) {
    console.display.close(console);
    // Asked after the close, whose final update can still be refused, and before the next line
    // replaces the pointer.
    const bool refused = console.display.refused(console);
    console.display = modelOnlyDisplay();
    return refused;
}

void continueBelowSummary(TextConsole& console) { console.display.continueBelow(console); }

bool keyWaitPossible(const TextConsole& console) { return console.display.keyWaitPossible; }

void awaitKeyPress(TextConsole& console) { console.display.awaitKey(console); }

}  // namespace talwnd
