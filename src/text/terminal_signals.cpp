#include "text/terminal_signals.h"

#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>

#include "text/full_write.h"
#include "text/pause.h"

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
    volatile std::sig_atomic_t held = 0;       // from holdTerminal to releaseTerminal
    volatile std::sig_atomic_t cursorRow = 0;  // 0 until the first update: nothing to put back
    volatile std::sig_atomic_t cursorColumn = 1;
    bool keysAtOnce = false;  // a follow reads the input's keys one by one
};
TerminalRestore terminalRestore;
// Set on a resize or a return from suspension: measure the terminal again
// and draw it anew.
volatile std::sig_atomic_t disturbed = 0;
// Set with `disturbed`, and cleared by a follow's wait alone: one that
// comes after the display has looked at `disturbed` and before the wait
// ends the wait at once.
volatile std::sig_atomic_t followDisturbed = 0;
// Set by SIGINT and SIGTERM during a follow, and by its "q".
volatile std::sig_atomic_t followEnd = 0;
// SIGINT's and SIGTERM's handling before the follow took them, put back
// when it ends.
constexpr int followEndSignals[] = {SIGINT, SIGTERM};
struct sigaction beforeFollow[std::size(followEndSignals)];
bool followTookSignals = false;
// The terminal that a follow reads "q" from; -1 for none.
int followKeysFd = -1;
// The output whose reader a follow's wait watches for going away: a pipe or
// a socket; -1 for none.
int followOutputFd = -1;

// Signals that end the process by default. SIGFPE is left alone: the
// arithmetic reports its own faults. SIGXFSZ is ignored by every display, so
// that a file size limit is a failed write ("Disk full") like any other.
constexpr int endingSignals[] = {SIGHUP,  SIGQUIT, SIGTERM, SIGABRT, SIGSEGV,   SIGBUS,  SIGILL,
                                 SIGUSR1, SIGUSR2, SIGXCPU, SIGPIPE, SIGVTALRM, SIGPROF};

std::uint64_t bitOf(int signal) { return std::uint64_t{1} << signal; }

// During the run: keys unechoed, so they do not smear the screen, but still
// collected line by line for the shell; Ctrl-C flushes nothing.
termios runModeOf(termios mode) {
    mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
    mode.c_lflag |= NOFLSH;
    if (terminalRestore.keysAtOnce) {
        mode.c_lflag &= ~static_cast<tcflag_t>(ICANON);
        mode.c_cc[VMIN] = 1;
        mode.c_cc[VTIME] = 0;
    }
    return mode;
}

// The run's mode on the held terminal, from the modes saved; the input's
// too where a follow reads its keys (the same device, mostly, which then
// gets the same mode twice). Safe in a signal handler.
void takeRunMode() {
    const termios run = runModeOf(terminalRestore.outputMode);
    ::tcsetattr(terminalRestore.outputFd, TCSANOW, &run);
    if (terminalRestore.keysAtOnce) {
        const termios keys = runModeOf(terminalRestore.inputMode);
        ::tcsetattr(terminalRestore.inputFd, TCSANOW, &keys);
    }
}

// Whether this process may set the terminal's mode: from a background
// process group, tcsetattr raises SIGTTOU and stops the process again. A
// terminal that is not the controlling one counts as foreground. Safe in a
// signal handler.
bool terminalInForeground() {
    const pid_t group = ::tcgetpgrp(terminalRestore.outputFd);
    return group < 0 || group == ::getpgrp();
}

// Safe in a signal handler.
void giveTerminalBack() {
    if (terminalRestore.held == 0 || !terminalInForeground()) return;
    if (terminalRestore.cursorRow != 0) {
        char bytes[cursorShownCapacity];
        const TerminalPosition at{terminalRestore.cursorRow, terminalRestore.cursorColumn};
        writeAll(terminalRestore.outputFd, bytes, cursorShownSequence(bytes, at, terminalRestore.colour));
    }
    if (terminalRestore.inputSaved) ::tcsetattr(terminalRestore.inputFd, TCSANOW, &terminalRestore.inputMode);
    ::tcsetattr(terminalRestore.outputFd, TCSANOW, &terminalRestore.outputMode);
}

struct sigaction runAction(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = SA_RESTART;
    // No other of these signals interrupts a handler.
    sigemptyset(&action.sa_mask);
    for (const int ending : endingSignals) sigaddset(&action.sa_mask, ending);
    for (const int other : {SIGTSTP, SIGWINCH}) sigaddset(&action.sa_mask, other);
    return action;
}

void setHandler(int signal, void (*handler)(int)) {
    const struct sigaction action = runAction(handler);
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
    if (terminalRestore.held != 0 && terminalInForeground()) {
        ::tcgetattr(terminalRestore.outputFd, &terminalRestore.outputMode);
        if (terminalRestore.keysAtOnce) ::tcgetattr(terminalRestore.inputFd, &terminalRestore.inputMode);
        takeRunMode();
    }
    disturbed = 1;
    followDisturbed = 1;
    errno = savedErrno;
}

void onResize(int) {
    disturbed = 1;
    followDisturbed = 1;
}

void onFollowEnd(int) { followEnd = 1; }

void claimSignal(TakenSignals& taken, int signal, void (*handler)(int)) {
    setHandler(signal, handler);
    taken.bits |= bitOf(signal);
}

// Takes a signal whose handling is the default one, leaving one that the run
// started with ignored (a hangup under nohup) as it is. One call: the handler
// is set and the handling before read at once, and put back where it was not
// the default. A handler other than SIG_IGN is set with the signal blocked,
// so that it never handles a signal it is not meant for.
void takeSignal(TakenSignals& taken, int signal, void (*handler)(int)) {
    const struct sigaction action = runAction(handler);
    struct sigaction before {};
    ::sigaction(signal, &action, &before);
    if (before.sa_handler == SIG_DFL) taken.bits |= bitOf(signal);
    else ::sigaction(signal, &before, nullptr);
}

// Saves the terminal's modes, puts it in the run's mode and takes the
// signals that must give it back.
void holdTerminal(TakenSignals& taken, const HeldTerminal& terminal) {
    terminalRestore.outputFd = terminal.outputFd;
    terminalRestore.inputFd = terminal.inputFd;
    terminalRestore.colour = terminal.colour;
    terminalRestore.cursorRow = 0;
    ::tcgetattr(terminal.outputFd, &terminalRestore.outputMode);
    terminalRestore.inputSaved =
        terminal.inputIsTerminal && ::tcgetattr(terminal.inputFd, &terminalRestore.inputMode) == 0;
    terminalRestore.keysAtOnce = false;
    terminalRestore.held = 1;
    // Blocked while they are taken: see takeSignal.
    sigset_t taking;
    sigset_t before;
    sigemptyset(&taking);
    for (const int signal : endingSignals) sigaddset(&taking, signal);
    sigaddset(&taking, SIGTSTP);
    ::sigprocmask(SIG_BLOCK, &taking, &before);
    for (const int signal : endingSignals) takeSignal(taken, signal, onEndingSignal);
    takeSignal(taken, SIGTSTP, onSuspend);
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    // The display needs this one whatever the run inherited.
    claimSignal(taken, SIGWINCH, onResize);
    takeRunMode();
    disturbed = 0;
}

}  // namespace

void takeDisplaySignals(TakenSignals& taken, const std::optional<HeldTerminal>& terminal) {
    taken = {};
    takeSignal(taken, SIGINT, SIG_IGN);
    // Not among the signals given back: the last line on standard error
    // comes after the display closes, and where it shares a file with the
    // output it meets the same limit; by default it would kill the run,
    // its status and the message lost.
    setHandler(SIGXFSZ, SIG_IGN);
    if (terminal) holdTerminal(taken, *terminal);
    else takeSignal(taken, SIGPIPE, SIG_IGN);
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

namespace {

// The key wait's short pause, before the keys pressed so far are discarded.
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

}  // namespace

void awaitOneKey(int inputFd) {
    pauseFor(keyPauseNanoseconds);
    termios before{};
    ::tcgetattr(inputFd, &before);
    const termios waiting = keyWaitModeOf(before);
    // TCSAFLUSH discards the keys pressed before the wait, and after it the
    // rest of a key that sent several bytes.
    ::tcsetattr(inputFd, TCSAFLUSH, &waiting);
    readOneKey(inputFd);
    ::tcsetattr(inputFd, TCSAFLUSH, &before);
}

void releaseTerminal() {
    // A signal from here on leaves the terminal alone.
    terminalRestore.held = 0;
    if (terminalRestore.inputSaved) ::tcsetattr(terminalRestore.inputFd, TCSANOW, &terminalRestore.inputMode);
    ::tcsetattr(terminalRestore.outputFd, TCSANOW, &terminalRestore.outputMode);
}

void endFollowOnRequest(TakenSignals& taken, int keysFd, int outputFd) {
    followEnd = 0;
    for (std::size_t i = 0; i < std::size(followEndSignals); ++i) {
        const int signal = followEndSignals[i];
        ::sigaction(signal, nullptr, &beforeFollow[i]);
        if ((taken.bits & bitOf(signal)) != 0) claimSignal(taken, signal, onFollowEnd);
        else takeSignal(taken, signal, onFollowEnd);
    }
    followTookSignals = true;
    followKeysFd = ::isatty(keysFd) == 1 ? keysFd : -1;
    struct stat output {};
    const bool readerMayGo = ::fstat(outputFd, &output) == 0 && (S_ISFIFO(output.st_mode) || S_ISSOCK(output.st_mode));
    followOutputFd = readerMayGo ? outputFd : -1;
    if (followKeysFd >= 0 && terminalRestore.held != 0 && terminalRestore.inputSaved &&
        followKeysFd == terminalRestore.inputFd && terminalInForeground()) {
        terminalRestore.keysAtOnce = true;
        takeRunMode();
    }
}

void stopFollowOnRequest() {
    if (!followTookSignals) return;
    for (std::size_t i = 0; i < std::size(followEndSignals); ++i)
        ::sigaction(followEndSignals[i], &beforeFollow[i], nullptr);
    followTookSignals = false;
}

namespace {

// As terminalInForeground, for the terminal the keys come from.
bool keysInForeground() {
    const pid_t group = ::tcgetpgrp(followKeysFd);
    return group < 0 || group == ::getpgrp();
}

// The keys typed: "q" asks the follow to end, and a terminal that is gone
// is read no more.
void readKeys(short events) {
    char keys[64];
    const ssize_t got = (events & POLLIN) != 0 ? ::read(followKeysFd, keys, sizeof keys) : -1;
    if (got > 0) {
        if (std::memchr(keys, 'q', static_cast<std::size_t>(got)) != nullptr) followEnd = 1;
        return;
    }
    if ((events & (POLLHUP | POLLERR | POLLNVAL)) != 0 || (got < 0 && errno != EINTR && errno != EAGAIN))
        followKeysFd = -1;
}

}  // namespace

FollowWatch beginFollowWait() {
    FollowWatch watch{};
    sigset_t blocked;
    sigemptyset(&blocked);
    for (const int signal : {SIGINT, SIGTERM, SIGWINCH, SIGTSTP}) sigaddset(&blocked, signal);
    ::sigprocmask(SIG_BLOCK, &blocked, &watch.unblocked);
    watch.endAsked = followEnd != 0;
    watch.disturbed = followDisturbed != 0;
    watch.keysFd = followKeysFd >= 0 && keysInForeground() ? followKeysFd : -1;
    watch.outputFd = followOutputFd;
    return watch;
}

bool endFollowWait(const FollowWatch& watch, short keysEvents) {
    if (keysEvents != 0) readKeys(keysEvents);
    const bool endAsked = followEnd != 0;
    // Seen, by this wait or by the poll's interruption.
    followDisturbed = 0;
    ::sigprocmask(SIG_SETMASK, &watch.unblocked, nullptr);
    return endAsked;
}

}  // namespace talwnd
