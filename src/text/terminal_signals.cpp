#include "text/terminal_signals.h"

#include <termios.h>

#include <cerrno>
#include <csignal>

#include "text/full_write.h"

namespace talwnd {
namespace {

// What a signal handler needs to give the terminal back, set while a
// terminal is held. A handler may only make async-signal-safe calls and
// cannot reach the display's own state, which the run may be changing at that
// moment: so it keeps its own copy of the descriptors, the modes to put back
// and the colour choice, and the cursor position, which follows every display
// update, in sig_atomic_t.
struct TerminalRestore {
    int outputFd = 1;
    int inputFd = 0;
    bool inputSaved = false;  // standard input is a terminal too
    bool colour = true;
    termios outputMode{};
    termios inputMode{};
    volatile std::sig_atomic_t cursorRow = 0;  // 0 until the first update: nothing to put back
    volatile std::sig_atomic_t cursorColumn = 1;
};
TerminalRestore terminalRestore;
// Set on a resize or a return from suspension: measure the terminal again
// and draw it anew.
volatile std::sig_atomic_t disturbed = 0;

// Signals that end the process by default. SIGFPE is left alone: the
// arithmetic reports its own faults.
constexpr int endingSignals[] = {SIGHUP,  SIGQUIT, SIGTERM, SIGABRT, SIGSEGV,   SIGBUS,  SIGILL,
                                 SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF};

std::uint64_t bitOf(int signal) { return std::uint64_t{1} << signal; }

// During the run: keys unechoed, so they do not smear the screen, but still
// collected line by line for the shell; Ctrl-C flushes nothing.
termios runModeOf(termios mode) {
    mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
    mode.c_lflag |= NOFLSH;
    return mode;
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
    for (const int other : {SIGTSTP, SIGWINCH}) sigaddset(&action.sa_mask, other);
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
    disturbed = 1;
    errno = savedErrno;
}

void onResize(int) { disturbed = 1; }

void claimSignal(TakenSignals& taken, int signal, void (*handler)(int)) {
    setHandler(signal, handler);
    taken.bits |= bitOf(signal);
}

void takeSignal(TakenSignals& taken, int signal, void (*handler)(int)) {
    struct sigaction current {};
    ::sigaction(signal, nullptr, &current);
    if (current.sa_handler == SIG_DFL) claimSignal(taken, signal, handler);
}

}  // namespace

void ignoreInterrupt(TakenSignals& taken) { takeSignal(taken, SIGINT, SIG_IGN); }

void ignoreBrokenPipe(TakenSignals& taken) { takeSignal(taken, SIGPIPE, SIG_IGN); }

void holdTerminal(TakenSignals& taken, int inputFd, int outputFd, bool inputIsTerminal, bool colour) {
    terminalRestore.outputFd = outputFd;
    terminalRestore.inputFd = inputFd;
    terminalRestore.colour = colour;
    terminalRestore.cursorRow = 0;
    ::tcgetattr(outputFd, &terminalRestore.outputMode);
    terminalRestore.inputSaved = inputIsTerminal && ::tcgetattr(inputFd, &terminalRestore.inputMode) == 0;
    for (const int signal : endingSignals) takeSignal(taken, signal, onEndingSignal);
    takeSignal(taken, SIGTSTP, onSuspend);
    // The display needs this one whatever the run inherited.
    claimSignal(taken, SIGWINCH, onResize);
    const termios run = runModeOf(terminalRestore.outputMode);
    ::tcsetattr(outputFd, TCSANOW, &run);
    disturbed = 0;
}

void cursorOnSignal(TerminalPosition at) {
    terminalRestore.cursorRow = at.row;
    terminalRestore.cursorColumn = at.column;
}

bool terminalDisturbed() {
    if (disturbed == 0) return false;
    disturbed = 0;
    return true;
}

void giveSignalsBack(TakenSignals& taken) {
    for (int signal = 1; signal < 64; ++signal)
        if ((taken.bits & bitOf(signal)) != 0) setHandler(signal, SIG_DFL);
    taken.bits = 0;
}

void releaseTerminal() {
    if (terminalRestore.inputSaved) ::tcsetattr(terminalRestore.inputFd, TCSANOW, &terminalRestore.inputMode);
    ::tcsetattr(terminalRestore.outputFd, TCSANOW, &terminalRestore.outputMode);
}

}  // namespace talwnd
