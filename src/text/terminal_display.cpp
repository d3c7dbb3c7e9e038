#include "text/terminal_display.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include "text/cp437.h"
#include "text/environment.h"
#include "text/diagnostic.h"

extern char** environ;

namespace talwnd {
namespace {

TerminalDisplay& terminalOf(const TextConsole& console) { return displayState<TerminalDisplay>(console.display); }

void measureTerminal(TerminalView& view, int fd) {
    winsize size{};
    const bool known = ::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0;
    view.rows = known ? size.ws_row : 24;
    view.columns = known ? size.ws_col : 80;
}

// The summary's changes, into the output buffer.
void renderUpdate(TextConsole& console, TerminalDisplay& terminal) {
    if (terminalDisturbed()) {
        measureTerminal(terminal.view, terminal.output.fd);
        forgetTerminal(terminal.view);
    }
    renderChanges(console.screen, terminal.view, terminal.output.buffer);
    cursorOnSignal(cursorBelowContent(console.screen, terminal.view));
}

void updateTerminal(TextConsole& console) {
    TerminalDisplay& terminal = terminalOf(console);
    renderUpdate(console, terminal);
    writeOut(terminal.output);
}

void cleared(TextConsole& console) { terminalOf(console).view.clearFirst = true; }

// The modes and signals back, and the notes held till then.
void giveTerminalBack(TerminalDisplay& terminal) {
    writeOut(terminal.output);
    releaseTerminal();
    giveSignalsBack(terminal.signals);
    writeHeldNotes(terminal.notes);
}

// The display below a small terminal's summary, from leaveSummary on:
// code page 437 text as its UTF-8 glyphs where the cursor stands, past the
// screen model, which stays as the summary left it.
void textBelowSummary(TextConsole& console, std::string_view text) {
    TerminalDisplay& terminal = terminalOf(console);
    for (const char byte : text) {
        const std::string_view glyph = utf8OfCp437(static_cast<std::uint8_t>(byte));
        if (glyph.size() > terminal.output.buffer.room()) writeOut(terminal.output);
        terminal.output.buffer.append(glyph);
    }
}

void lineEndBelowSummary(TextConsole& console) {
    TerminalDisplay& terminal = terminalOf(console);
    if (terminal.output.buffer.room() < 2) writeOut(terminal.output);
    terminal.output.buffer.append("\r\n");
}

void updateBelowSummary(TextConsole& console) { writeOut(terminalOf(console).output); }

// After the run, on the row where the summary was left: the terminal's size
// then.
void closeBelowSummary(TextConsole& console) {
    TerminalDisplay& terminal = terminalOf(console);
    giveTerminalBack(terminal);
    measureTerminal(terminal.view, terminal.output.fd);
    if (!terminalTooSmall(terminal.view)) return;
    char note[smallTerminalNoteCapacity];
    writeDiagnostic({std::string_view(note, smallTerminalNote(note, terminal.view))});
}

bool inputIsTerminal(const TextConsole& console) { return terminalOf(console).inputIsTerminal; }

void awaitKey(TextConsole& console) {
    if (!inputIsTerminal(console)) return;
    console.display.operations->update(console);
    awaitOneKey(terminalOf(console).inputFd);
}

void nothing(TextConsole&) {}

int terminalRefusal(const TextConsole& console) { return terminalOf(console).output.refusal; }

void heldNote(TextConsole& console, std::string_view message) { holdNote(terminalOf(console).notes, message); }

void redrawAll(TextConsole& console) { forgetTerminal(terminalOf(console).view); }

const DisplayOperations belowSummaryOperations{
    .text = textBelowSummary,
    .lineEnd = lineEndBelowSummary,
    .cleared = nothing,
    .update = updateBelowSummary,
    .close = closeBelowSummary,
    .keyWaitPossible = inputIsTerminal,
    .awaitKey = awaitKey,
    .continueBelow = nothing,
    .refusal = terminalRefusal,
    .note = heldNote,
    .redrawAll = nothing,
};

// The summary's end on a terminal too small for it: from now on text and
// line ends are written where the cursor stands.
void leaveSummary(TextConsole& console, TerminalDisplay& terminal) {
    renderLeavingSummary(console.screen, terminal.view, terminal.output.buffer);
    writeOut(terminal.output);
    cursorOnSignal({0, 1});  // shown already: a signal now only gives the mode back
    console.display.operations = &belowSummaryOperations;
}

void continueBelow(TextConsole& console) {
    TerminalDisplay& terminal = terminalOf(console);
    updateTerminal(console);
    if (terminalTooSmall(terminal.view)) leaveSummary(console, terminal);
}

void closeTerminal(TextConsole& console) {
    TerminalDisplay& terminal = terminalOf(console);
    renderUpdate(console, terminal);
    // The last changes and the cursor shown go out in one write.
    if (terminalTooSmall(terminal.view)) {
        leaveSummary(console, terminal);
        closeBelowSummary(console);
        return;
    }
    renderCursorShown(console.screen, terminal.view, terminal.output.buffer);
    giveTerminalBack(terminal);
}

const DisplayOperations terminalOperations{
    .text = modelText,
    .lineEnd = modelLineEnd,
    .cleared = cleared,
    .update = updateTerminal,
    .close = closeTerminal,
    .keyWaitPossible = inputIsTerminal,
    .awaitKey = awaitKey,
    .continueBelow = continueBelow,
    .refusal = terminalRefusal,
    .note = heldNote,
    .redrawAll = redrawAll,
};

}  // namespace

void openTerminalDisplay(TextConsole& console, TerminalDisplay& terminal, int inputFd, int outputFd) {
    terminal.inputFd = inputFd;
    terminal.inputIsTerminal = ::isatty(inputFd) == 1;
    openOutput(terminal.output, outputFd);
    terminal.notes = {};
    terminal.view = TerminalView{};
    terminal.view.colour = environmentValue(environ, "NO_COLOR").empty();
    measureTerminal(terminal.view, outputFd);
    takeDisplaySignals(terminal.signals, HeldTerminal{inputFd, outputFd, terminal.inputIsTerminal, terminal.view.colour});
    console.display = {&terminalOperations, &terminal};
}

}  // namespace talwnd
