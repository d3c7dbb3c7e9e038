#include "text/console_output.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/time.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>

#include "text/cp437.h"
#include "text/environment.h"

extern char** environ;

namespace talwnd {
namespace {

// What a signal handler needs to give the terminal back, set while a
// terminal output is open. The cursor position follows every display
// update.
struct TerminalRestore {
    int outputFd = 1;
    int inputFd = 0;
    bool inputSaved = false;  // standard input is a terminal too
    bool colour = true;
    termios outputMode{};
    termios inputMode{};
    volatile std::sig_atomic_t cursorRow = 0;  // 0 until the first refresh: nothing to put back
    volatile std::sig_atomic_t cursorColumn = 1;
};
TerminalRestore terminalRestore;
// Set by the display timer: a refresh is due.
volatile std::sig_atomic_t displayDue = 0;
// Set on a resize or a return from suspension: measure the terminal again
// and draw it anew.
volatile std::sig_atomic_t terminalDisturbed = 0;

constexpr long displayIntervalMicroseconds = 20'000;
constexpr long keyPauseNanoseconds = 200'000'000;
// The bytes of one key (an escape sequence) arrive within this time.
constexpr int keyBytesMilliseconds = 50;

// Signals that end the process by default. SIGFPE is left alone: the
// arithmetic reports its own faults.
constexpr int endingSignals[] = {SIGHUP,  SIGQUIT, SIGTERM, SIGABRT, SIGSEGV,   SIGBUS,  SIGILL,
                                 SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF};

std::uint64_t bitOf(int signal) { return std::uint64_t{1} << signal; }

// Writes all bytes, through short writes, interruptions and a non-blocking
// descriptor. Safe in a signal handler.
bool writeAll(int fd, const char* bytes, std::size_t length) {
    while (length > 0) {
        const ssize_t written = ::write(fd, bytes, length);
        if (written > 0) {
            bytes += written;
            length -= static_cast<std::size_t>(written);
        } else if (written < 0 && errno == EAGAIN) {
            pollfd ready{fd, POLLOUT, 0};
            ::poll(&ready, 1, -1);
        } else if (written == 0 || errno != EINTR) {
            if (written == 0) errno = EIO;  // an output that takes nothing is a failed one
            return false;
        }
    }
    return true;
}

// A refusal stops the output for the rest of the run, not the run.
void writeToOutput(ConsoleOutput& output, const char* bytes, std::size_t length) {
    if (writeAll(output.outputFd, bytes, length)) return;
    output.readerGone = errno == EPIPE;
    output.writeFailed = true;
}

void writeOut(ConsoleOutput& output) {
    if (!output.writeFailed && output.buffer.length > 0)
        writeToOutput(output, output.buffer.bytes.data(), output.buffer.length);
    output.buffer.length = 0;
}

// During the run: keys unechoed, so they do not smear the screen, but still
// collected line by line for the shell; Ctrl-C flushes nothing.
termios runModeOf(termios mode) {
    mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
    mode.c_lflag |= NOFLSH;
    return mode;
}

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

void setDisplayTimer(bool running) {
    itimerval timer{};
    if (running) timer.it_interval.tv_usec = timer.it_value.tv_usec = displayIntervalMicroseconds;
    ::setitimer(ITIMER_REAL, &timer, nullptr);
}

// Safe in a signal handler.
void giveTerminalBack() {
    if (terminalRestore.cursorRow != 0) {
        char bytes[cursorShownCapacity];
        const TerminalPosition at{terminalRestore.cursorRow, terminalRestore.cursorColumn};
        writeAll(terminalRestore.outputFd, bytes, cursorShownSequence(bytes, at, terminalRestore.colour));
    }
    if (terminalRestore.inputSaved) ::tcsetattr(terminalRestore.inputFd, TCSANOW, &terminalRestore.inputMode);
    ::tcsetattr(terminalRestore.outputFd, TCSANOW, &terminalRestore.outputMode);
}

void setHandler(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = SA_RESTART;
    // No other of these signals interrupts a handler.
    sigemptyset(&action.sa_mask);
    for (const int ending : endingSignals) sigaddset(&action.sa_mask, ending);
    for (const int other : {SIGTSTP, SIGWINCH, SIGALRM}) sigaddset(&action.sa_mask, other);
    ::sigaction(signal, &action, nullptr);
}

void onEndingSignal(int signal) {
    giveTerminalBack();
    setHandler(signal, SIG_DFL);
    // Delivered with its default action as soon as this handler returns.
    ::raise(signal);
}

void onSuspend(int) {
    const int savedErrno = errno;
    giveTerminalBack();
    setHandler(SIGTSTP, SIG_DFL);
    sigset_t suspend;
    sigemptyset(&suspend);
    sigaddset(&suspend, SIGTSTP);
    ::sigprocmask(SIG_UNBLOCK, &suspend, nullptr);
    ::raise(SIGTSTP);
    // Continued. The shell may have changed the mode meanwhile: that mode
    // is the one to give back now.
    setHandler(SIGTSTP, onSuspend);
    ::tcgetattr(terminalRestore.outputFd, &terminalRestore.outputMode);
    const termios run = runModeOf(terminalRestore.outputMode);
    ::tcsetattr(terminalRestore.outputFd, TCSANOW, &run);
    terminalDisturbed = 1;
    displayDue = 1;
    errno = savedErrno;
}

void onResize(int) {
    terminalDisturbed = 1;
    displayDue = 1;
}

void onDisplayTimer(int) { displayDue = 1; }

void claimSignal(ConsoleOutput& output, int signal, void (*handler)(int)) {
    setHandler(signal, handler);
    output.takenSignals |= bitOf(signal);
}

// A signal ignored when the run started (as under nohup) stays ignored.
void takeSignal(ConsoleOutput& output, int signal, void (*handler)(int)) {
    struct sigaction current {};
    ::sigaction(signal, nullptr, &current);
    if (current.sa_handler == SIG_DFL) claimSignal(output, signal, handler);
}

void giveSignalsBack(ConsoleOutput& output) {
    for (int signal = 1; signal < 64; ++signal)
        if ((output.takenSignals & bitOf(signal)) != 0) setHandler(signal, SIG_DFL);
    output.takenSignals = 0;
}

void refreshTerminal(const Screen& screen, ConsoleOutput& output) {
    displayDue = 0;
    if (terminalDisturbed) {
        terminalDisturbed = 0;
        measureTerminal(output.view, output.outputFd);
        forgetTerminal(output.view);
    }
    renderChanges(screen, output.view, output.buffer);
    const TerminalPosition at = cursorBelowContent(screen, output.view);
    terminalRestore.cursorRow = at.row;
    terminalRestore.cursorColumn = at.column;
    writeOut(output);
}

void openTerminal(ConsoleOutput& output) {
    output.kind = OutputKind::terminal;
    output.inputIsTerminal = ::isatty(output.inputFd) == 1;
    output.view.colour = environmentValue(environ, "NO_COLOR").empty();
    measureTerminal(output.view, output.outputFd);
    terminalRestore.outputFd = output.outputFd;
    terminalRestore.inputFd = output.inputFd;
    terminalRestore.colour = output.view.colour;
    terminalRestore.cursorRow = 0;
    ::tcgetattr(output.outputFd, &terminalRestore.outputMode);
    terminalRestore.inputSaved =
        output.inputIsTerminal && ::tcgetattr(output.inputFd, &terminalRestore.inputMode) == 0;
    for (const int signal : endingSignals) takeSignal(output, signal, onEndingSignal);
    takeSignal(output, SIGTSTP, onSuspend);
    // The display needs these two whatever the run inherited.
    claimSignal(output, SIGWINCH, onResize);
    claimSignal(output, SIGALRM, onDisplayTimer);
    const termios run = runModeOf(terminalRestore.outputMode);
    ::tcsetattr(output.outputFd, TCSANOW, &run);
    displayDue = 0;
    terminalDisturbed = 0;
    setDisplayTimer(true);
}

// The summary's end on a terminal too small for it; from now on text and
// line ends are written where the cursor stands.
void leaveSummary(const Screen& screen, ConsoleOutput& output) {
    renderLeavingSummary(screen, output.view, output.buffer);
    writeOut(output);
    terminalRestore.cursorRow = 0;  // shown already: a signal now only gives the mode back
    output.belowSummary = true;
}

// After the run, on the row where the summary was left: the terminal's size
// then.
void noteSmallTerminal(ConsoleOutput& output) {
    if (!output.belowSummary) return;
    measureTerminal(output.view, output.outputFd);
    if (!terminalTooSmall(output.view)) return;
    char note[smallTerminalNoteCapacity];
    writeAll(2, note, smallTerminalNote(note, output.view));
}

void closeTerminal(const Screen& screen, ConsoleOutput& output) {
    if (!output.belowSummary) {
        refreshTerminal(screen, output);
        if (terminalTooSmall(output.view)) leaveSummary(screen, output);
        else renderCursorShown(screen, output.view, output.buffer);
    }
    writeOut(output);
    setDisplayTimer(false);
    giveSignalsBack(output);
    if (terminalRestore.inputSaved) ::tcsetattr(output.inputFd, TCSANOW, &terminalRestore.inputMode);
    ::tcsetattr(output.outputFd, TCSANOW, &terminalRestore.outputMode);
    noteSmallTerminal(output);
}

// Below a small terminal's summary: code page 437 text as its UTF-8 glyphs.
void appendBelowSummary(ConsoleOutput& output, std::string_view text) {
    for (const char byte : text) {
        const std::string_view glyph = utf8OfCp437(static_cast<std::uint8_t>(byte));
        if (glyph.size() > output.buffer.room()) writeOut(output);
        output.buffer.append(glyph);
    }
}

void pauseBeforeKeyWait() {
    timespec rest{0, keyPauseNanoseconds};
    while (::nanosleep(&rest, &rest) < 0 && errno == EINTR) {
    }
}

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
    // mode change that follows.
    while (::poll(&ready, 1, keyBytesMilliseconds) > 0 && ::read(fd, bytes, sizeof bytes) > 0) {
    }
}

}  // namespace

void openConsoleOutput(ConsoleOutput& output, int inputFd, int outputFd) {
    output.kind = OutputKind::redirected;
    output.inputFd = inputFd;
    output.outputFd = outputFd;
    output.inputIsTerminal = false;
    output.writeFailed = false;
    output.readerGone = false;
    output.belowSummary = false;
    output.takenSignals = 0;
    output.view = TerminalView{};
    output.buffer.length = 0;
    // Ctrl-C does not interrupt a run.
    takeSignal(output, SIGINT, SIG_IGN);
    if (::isatty(outputFd) == 1) {
        openTerminal(output);
        return;
    }
    // A reader that went away ends the output, not the run.
    takeSignal(output, SIGPIPE, SIG_IGN);
}

bool displayUpdateDue() { return displayDue != 0; }

bool displayShowsOnlyUpdates(const TextConsole& console) {
    return console.output != nullptr && console.output->kind == OutputKind::terminal;
}

void updateDisplay(TextConsole& console) {
    if (console.output == nullptr) return;
    ConsoleOutput& output = *console.output;
    if (output.kind == OutputKind::terminal && !output.belowSummary) refreshTerminal(console.screen, output);
    else if (output.kind != OutputKind::closed) writeOut(output);
}

void closeConsoleOutput(TextConsole& console) {
    if (console.output == nullptr) return;
    ConsoleOutput& output = *console.output;
    if (output.kind == OutputKind::terminal) closeTerminal(console.screen, output);
    if (output.kind == OutputKind::redirected) writeOut(output);
    giveSignalsBack(output);
    output.kind = OutputKind::closed;
    console.output = nullptr;
}

bool outputRefused(const ConsoleOutput& output) { return output.writeFailed && !output.readerGone; }

void continueBelowSummary(TextConsole& console) {
    if (!displayShowsOnlyUpdates(console) || console.output->belowSummary) return;
    ConsoleOutput& output = *console.output;
    refreshTerminal(console.screen, output);
    if (!terminalTooSmall(output.view)) return;
    leaveSummary(console.screen, output);
    console.screenBypassed = true;
}

bool keyWaitPossible(const TextConsole& console) {
    return console.output != nullptr && console.output->kind == OutputKind::terminal &&
           console.output->inputIsTerminal;
}

void awaitKeyPress(TextConsole& console) {
    if (!keyWaitPossible(console)) return;
    updateDisplay(console);
    const int fd = console.output->inputFd;
    // The timer's signals would cut the waits short.
    setDisplayTimer(false);
    pauseBeforeKeyWait();
    termios before{};
    ::tcgetattr(fd, &before);
    const termios waiting = keyWaitModeOf(before);
    // TCSAFLUSH discards the keys pressed before the wait.
    ::tcsetattr(fd, TCSAFLUSH, &waiting);
    readOneKey(fd);
    ::tcsetattr(fd, TCSAFLUSH, &before);
    setDisplayTimer(true);
}

// Faults are raised in the thread that made them, and must reach their
// handler there; everything else waits for the run's thread.
SignalsHeld::SignalsHeld() {
    sigset_t held;
    sigfillset(&held);
    for (const int fault : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) sigdelset(&held, fault);
    ::pthread_sigmask(SIG_BLOCK, &held, &previous);
}

SignalsHeld::~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &previous, nullptr); }

void outputText(ConsoleOutput& output, std::string_view text) {
    if (output.belowSummary) {
        appendBelowSummary(output, text);
        return;
    }
    if (output.kind != OutputKind::redirected || output.writeFailed) return;
    if (text.size() > output.buffer.room()) {
        writeOut(output);
        if (text.size() > OutputBuffer::capacity) {
            writeToOutput(output, text.data(), text.size());
            return;
        }
    }
    output.buffer.append(text);
}

void outputLineEnd(ConsoleOutput& output) {
    if (output.belowSummary) {
        if (output.buffer.room() < 2) writeOut(output);
        output.buffer.append("\r\n");
        return;
    }
    outputText(output, "\r\n");
}

void outputClear(ConsoleOutput& output) {
    if (output.kind == OutputKind::terminal) output.view.clearFirst = true;
}

}  // namespace talwnd
