#include "text/display.h"

#include "text/text_console.h"

namespace talwnd {
namespace {

void nothing(TextConsole&) {}
bool never(const TextConsole&) { return false; }

}  // namespace

const DisplayOperations modelOnlyDisplay{
    .text = modelText,
    .lineEnd = modelLineEnd,
    .cleared = nothing,
    .update = nothing,
    .close = nothing,
    .keyWaitPossible = never,
    .awaitKey = nothing,
    .continueBelow = nothing,
    .refused = never,
};

void updateDisplay(TextConsole& console) { console.display.operations->update(console); }

bool closeDisplay(TextConsole& console) {
    console.display.operations->close(console);
    const bool refused = console.display.operations->refused(console);
    console.display = {};
    return refused;
}

void continueBelowSummary(TextConsole& console) { console.display.operations->continueBelow(console); }

bool keyWaitPossible(const TextConsole& console) { return console.display.operations->keyWaitPossible(console); }

void awaitKeyPress(TextConsole& console) { console.display.operations->awaitKey(console); }

}  // namespace talwnd
