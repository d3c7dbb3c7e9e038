#include "text/display.h"

#include "text/text_console.h"

namespace talwnd {
namespace {

void nothing(TextConsole&) {}

}  // namespace

Display modelOnlyDisplay() {
    return {modelText, modelLineEnd, nothing, nothing, nothing, nothing, false, nullptr, nullptr};
}

void updateDisplay(TextConsole& console) { console.display.update(console); }

void closeDisplay(TextConsole& console) {
    console.display.close(console);
    console.display = modelOnlyDisplay();
}

bool keyWaitPossible(const TextConsole& console) { return console.display.keyWaitPossible; }

void awaitKeyPress(TextConsole& console) { console.display.awaitKey(console); }

}  // namespace talwnd
