#include "text/display.h"

#include "text/diagnostic.h"
#include "text/text_console.h"

namespace talwnd {
namespace {

void nothing(TextConsole&) {}
bool never(const TextConsole&) { return false; }
int noRefusal(const TextConsole&) { return 0; }
void dropped(TextConsole&, std::string_view) {}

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
    .refusal = noRefusal,
    .note = dropped,
    .redrawAll = nothing,
};

void updateDisplay(TextConsole& console) { console.display.operations->update(console); }

int closeDisplay(TextConsole& console) {
    console.display.operations->close(console);
    const int refusal = console.display.operations->refusal(console);
    console.display = {};
    return refusal;
}

void continueBelowSummary(TextConsole& console) { console.display.operations->continueBelow(console); }

bool keyWaitPossible(const TextConsole& console) { return console.display.operations->keyWaitPossible(console); }

void awaitKeyPress(TextConsole& console) { console.display.operations->awaitKey(console); }

void noteOnDisplay(TextConsole& console, std::string_view message) {
    console.display.operations->note(console, message);
}

int outputRefusal(const TextConsole& console) { return console.display.operations->refusal(console); }

void redrawWholeDisplay(TextConsole& console) { console.display.operations->redrawAll(console); }

void noteAtOnce(TextConsole&, std::string_view message) { writeDiagnostic({message}); }

}  // namespace talwnd
