#include "text/terminal_display.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "text/cp437.h"
#include "text/environment.h"
#include "text/full_write.h"
#include "text/pause.h"

extern char** environ;

namespace talwnd {
namespace {

constexpr long keyPauseNanoseconds = 200'000'000;
// The bytes of one key (an escape sequence) arrive within this time.
constexpr int keyBytesMilliseconds = 50;

// While a key is awaited: every key, Ctrl-C, Ctrl-S and Ctrl-V included, is
// read at once and not echoed.
termios keyWaitModeOf(termios mode) {
    mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
    mode.c_iflag &= ~static_cast<tcflag_t>(IXON);
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    return mode;
}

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
    TerminalDisplay& terminal = *console.display.terminal;
    // Once the summary is left, only the text below it is new.
    if (!terminal.belowSummary) renderUpdate(console, terminal);
    writeOut(terminal.output);
}

void cleared(TextConsole& console) { console.display.terminal->view.clearFirst = true; }

// The summary's end on a terminal too small for it; from now on text and
// line ends are written where the cursor stands.
void leaveSummary(const Screen& screen, TerminalDisplay& terminal) {
    renderLeavingSummary(screen, terminal.view, terminal.output.buffer);
    writeOut(terminal.output);
    cursorOnSignal({0, 1});  // shown already: a signal now only gives the mode back
    terminal.belowSummary = true;
}

// After the run, on the row where the summary was left: the terminal's size
// then.
void noteSmallTerminal(TerminalDisplay& terminal) {
    if (!terminal.belowSummary) return;
    measureTerminal(terminal.view, terminal.output.fd);
    if (!terminalTooSmall(terminal.view)) return;
    char note[smallTerminalNoteCapacity];
    writeAll(2, note, smallTerminalNote(note, terminal.view));
}

void closeTerminal(TextConsole& console) {
    TerminalDisplay& terminal = *console.display.terminal;
    if (!terminal.belowSummary) {
        renderUpdate(console, terminal);
        // The last changes and the cursor shown go out in one write.
        if (terminalTooSmall(terminal.view)) leaveSummary(console.screen, terminal);
        else renderCursorShown(console.screen, terminal.view, terminal.output.buffer);
    }
    writeOut(terminal.output);
    releaseTerminal();
    giveSignalsBack(terminal.signals);
    noteSmallTerminal(terminal);
}

// Below a small terminal's summary: code page 437 text as its UTF-8 glyphs,
// past the screen model.
void textBelowSummary(TextConsole& console, std::string_view text) {
    TerminalDisplay& terminal = *console.display.terminal;
    for (const char byte : text) {
        const std::string_view glyph = utf8OfCp437(static_cast<std::uint8_t>(byte));
        if (glyph.size() > terminal.output.buffer.room()) writeOut(terminal.output);
        terminal.output.buffer.append(glyph);
    }
}

void lineEndBelowSummary(TextConsole& console) {
    TerminalDisplay& terminal = *console.display.terminal;
    if (terminal.output.buffer.room() < 2) writeOut(terminal.output);
    terminal.output.buffer.append("\r\n");
}

void continueBelow(TextConsole& console) {
    TerminalDisplay& terminal = *console.display.terminal;
    if (terminal.belowSummary) return;
    updateTerminal(console);
    if (!terminalTooSmall(terminal.view)) return;
    leaveSummary(console.screen, terminal);
    console.display.text = textBelowSummary;
    console.display.lineEnd = lineEndBelowSummary;
}

bool terminalRefused(const TextConsole& console) { return outputRefused(console.display.terminal->output); }

// Returns when a key has been pressed, or when the terminal is gone.
void readOneKey(int fd) {
    char bytes[64];
    pollfd ready{fd, POLLIN, 0};
    for (;;) {
        const ssize_t got = ::read(fd, bytes, sizeof bytes);
        if (got > 0) break;
        if (got == 0 || (errno != EINTR && errno != EAGAIN)) return;
        if (errno == EAGAIN) ::poll(&ready, 1, -1);
    }
    // The rest of a key that sends several bytes; it is discarded with the
    // mode change that follows. A resize or a continue interrupts the poll:
    // it waits anew.
    for (;;) {
        const int found = ::poll(&ready, 1, keyBytesMilliseconds);
        if (found < 0 && errno == EINTR) continue;
        if (found <= 0 || ::read(fd, bytes, sizeof bytes) <= 0) return;
    }
}

void awaitKey(TextConsole& console) {
    updateTerminal(console);
    const int fd = console.display.terminal->inputFd;
    pauseFor(keyPauseNanoseconds);
    termios before{};
    ::tcgetattr(fd, &before);
    const termios waiting = keyWaitModeOf(before);
    // TCSAFLUSH discards the keys pressed before the wait.
    ::tcsetattr(fd, TCSAFLUSH, &waiting);
    readOneKey(fd);
    ::tcsetattr(fd, TCSAFLUSH, &before);
}

void nothing(TextConsole&) {}

}  // namespace

void openTerminalDisplay(TextConsole& console, TerminalDisplay& terminal, int inputFd, int outputFd) {
    terminal.inputFd = inputFd;
    openOutput(terminal.output, outputFd);
    terminal.belowSummary = false;
    terminal.signals = {};
    terminal.view = TerminalView{};
    const bool inputIsTerminal = ::isatty(inputFd) == 1;
    terminal.view.colour = environmentValue(environ, "NO_COLOR").empty();
    measureTerminal(terminal.view, outputFd);
    ignoreInterrupt(terminal.signals);
    ignoreFileSizeLimit(terminal.signals);
    holdTerminal(terminal.signals, inputFd, outputFd, inputIsTerminal, terminal.view.colour);
    console.display = {modelText,
                       modelLineEnd,
                       cleared,
                       updateTerminal,
                       closeTerminal,
                       inputIsTerminal ? awaitKey : nothing,
                       continueBelow,
                       terminalRefused,
                       inputIsTerminal,
                       &terminal,
                       nullptr};
}

}  // namespace talwnd
