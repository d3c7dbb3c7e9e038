/*
 * Runs the console on a plain terminal through two tables of operations that share one
 * DumbTerminalDisplay, reached through the console's display state. The console starts on the
 * summary table, which sends text and line ends to the model; continueBelow swaps in the second
 * table, and nothing here swaps back. From then on text gathers in the output buffer, which is
 * written out when the next piece does not fit, on an update, before a key wait and at closing.
 */
#include "text/dumb_terminal_display.h"

#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include <cstdint>
#include <string_view>

#include "text/cp437.h"

namespace talwnd {
namespace {

DumbTerminalDisplay& terminalOf(const TextConsole& console) {
    return displayState<DumbTerminalDisplay>(console.display);
}

void nothing(TextConsole&) {}

void updateTerminal(TextConsole& console) { writeOut(terminalOf(console).output); }

// What is still buffered goes out while the terminal and the signals are held; the held notes come
// last, so they cannot land in front of that text.
void closeTerminal(TextConsole& console) {
    DumbTerminalDisplay& terminal = terminalOf(console);
    writeOut(terminal.output);
    releaseTerminal();
    giveSignalsBack(terminal.signals);
    writeHeldNotes(terminal.notes);
}

void heldNote(TextConsole& console, std::string_view message) { holdNote(terminalOf(console).notes, message); }

bool inputIsTerminal(const TextConsole& console) { return terminalOf(console).inputIsTerminal; }

void awaitKey(TextConsole& console) {
    if (!inputIsTerminal(console)) return;
    // Text still in the buffer must be visible before the run blocks on the key.
    updateTerminal(console);
    awaitOneKey(terminalOf(console).inputFd);
}

int terminalRefusal(const TextConsole& console) { return terminalOf(console).output.refusal; }

// The buffer's append does not check for room, so one text may be at most 65536 bytes. With 65530
// bytes pending, a text of 10 has them written out first.
void appendText(DumbTerminalDisplay& terminal, std::string_view text) {
    if (text.size() > terminal.output.buffer.room()) writeOut(terminal.output);
    terminal.output.buffer.append(text);
}

void textAsItComes(TextConsole& console, std::string_view text) {
    DumbTerminalDisplay& terminal = terminalOf(console);
    if (!terminal.utf8) return appendText(terminal, text);
    // One byte can become several in UTF-8, so room is checked per character. The cast keeps bytes
    // from 128 on from turning negative where char is signed.
    for (const char byte : text) appendText(terminal, utf8OfCp437(static_cast<std::uint8_t>(byte)));
}

void lineEndAsItComes(TextConsole& console) { appendText(terminalOf(console), "\n"); }

const DisplayOperations asItComesOperations{
    .text = textAsItComes,
    .lineEnd = lineEndAsItComes,
    .cleared = nothing,
    .update = updateTerminal,
    .close = closeTerminal,
    .keyWaitPossible = inputIsTerminal,
    .awaitKey = awaitKey,
    .continueBelow = nothing,
    .refusal = terminalRefusal,
    .note = heldNote,
    .redrawAll = nothing,
};

void continueBelow(TextConsole& console) { console.display.operations = &asItComesOperations; }

// The summary on the model alone.
const DisplayOperations summaryOperations{
    .text = modelText,
    .lineEnd = modelLineEnd,
    .cleared = nothing,
    .update = updateTerminal,
    .close = closeTerminal,
    .keyWaitPossible = inputIsTerminal,
    .awaitKey = awaitKey,
    .continueBelow = continueBelow,
    .refusal = terminalRefusal,
    .note = heldNote,
    .redrawAll = nothing,
};

}  // namespace

bool localeIsUtf8() {
    // A locale object of its own: the process's locale, which the standard
    // library's character functions follow, stays "C".
    const locale_t named = ::newlocale(LC_CTYPE_MASK, "", locale_t{});
    if (named == locale_t{}) return false;
    // Compared before freelocale, since the name returned belongs to the locale object.
    const bool utf8 = std::string_view(::nl_langinfo_l(CODESET, named)) == "UTF-8";
    ::freelocale(named);
    return utf8;
}

void openDumbTerminalDisplay(TextConsole& console, DumbTerminalDisplay& terminal, int inputFd, int outputFd,
                             bool utf8) {
    terminal.inputFd = inputFd;
    terminal.inputIsTerminal = ::isatty(inputFd) == 1;
    terminal.utf8 = utf8;
    openOutput(terminal.output, outputFd);
    terminal.notes = {};
    // No cursor is ever placed for a signal (cursorOnSignal): one that ends
    // the run gives back the mode and writes nothing.
    takeDisplaySignals(terminal.signals, HeldTerminal{inputFd, outputFd, terminal.inputIsTerminal, false});
    // The console keeps a pointer to the caller's object, which must outlive the display.
    console.display = {&summaryOperations, &terminal};
}

}  // namespace talwnd
