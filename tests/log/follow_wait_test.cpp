// How a follow of the log is asked to end, and its wait.

#include "log/follow_wait.h"

#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>
#include <thread>

#include "support/pseudo_terminal.h"
#include "text/terminal_display.h"
#include "text/terminal_signals.h"

namespace talwnd {
namespace {

// The exit status of `check`, run in a child of its own, whose signal
// handling it may change: 0 where it held.
int inChild(const std::function<bool()>& check) {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(check() ? 0 : 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void (*handlerOf(int signal))(int) {
    struct sigaction current {};
    ::sigaction(signal, nullptr, &current);
    return current.sa_handler;
}

TEST(FollowWake, WakesOnItsDescriptorAndByTheClock) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    EXPECT_EQ(inChild([&] {
                  TakenSignals taken;
                  endFollowOnRequest(taken, -1, -1);
                  const bool quiet = awaitFollowWake(ends[0], 0) == FollowWake::timedOut;
                  const bool written = ::write(ends[1], "x", 1) == 1;
                  return quiet && written && awaitFollowWake(ends[0], -1) == FollowWake::event;
              }),
              0);
    ::close(ends[0]);
    ::close(ends[1]);
}

// An output that is a pipe or a socket: the wait ends once its reader has
// gone, and not before.
TEST(FollowWake, EndsWhenThePipeOrSocketOutputsReaderGoes) {
    for (const bool socket : {false, true}) {
        EXPECT_EQ(inChild([&] {
                      int ends[2];
                      if ((socket ? ::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) : ::pipe(ends)) != 0) return false;
                      TakenSignals taken;
                      endFollowOnRequest(taken, -1, ends[1]);
                      const bool read = awaitFollowWake(-1, 0) == FollowWake::timedOut;
                      ::close(ends[0]);
                      // A second's wait: without the watch it would time out.
                      return read && awaitFollowWake(-1, 1000) == FollowWake::outputGone;
                  }),
                  0)
            << (socket ? "socket" : "pipe");
    }
}

// SIGINT and SIGTERM end a wait that has no end of its own, whether they
// come before it or during it, whatever the display made of them before.
TEST(FollowWake, SigintAndSigtermAskTheFollowToEnd) {
    for (const int signal : {SIGINT, SIGTERM}) {
        EXPECT_EQ(inChild([&] {
                      TakenSignals taken;
                      takeDisplaySignals(taken, std::nullopt);
                      endFollowOnRequest(taken, -1, -1);
                      // Sent from a thread that blocks it, so that the waiting one takes it.
                      std::thread sender([&] {
                          sigset_t blocked;
                          sigemptyset(&blocked);
                          sigaddset(&blocked, signal);
                          ::pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
                          ::kill(::getpid(), signal);
                      });
                      const bool during = awaitFollowWake(-1, -1) == FollowWake::endAsked;
                      sender.join();
                      const bool after = awaitFollowWake(-1, -1) == FollowWake::endAsked;
                      giveSignalsBack(taken);
                      return during && after && handlerOf(signal) == SIG_DFL;
                  }),
                  0)
            << sigabbrev_np(signal);
    }
}

// A signal ignored when the run started (nohup, a shell's background job)
// stays ignored: it neither ends the follow nor wakes its wait.
TEST(FollowWake, ASignalIgnoredAtStartStaysIgnored) {
    EXPECT_EQ(inChild([] {
                  ::signal(SIGINT, SIG_IGN);
                  TakenSignals taken;
                  takeDisplaySignals(taken, std::nullopt);
                  endFollowOnRequest(taken, -1, -1);
                  const bool ignored = handlerOf(SIGINT) == SIG_IGN;
                  ::raise(SIGINT);
                  const bool waits = awaitFollowWake(-1, 0) == FollowWake::timedOut;
                  giveSignalsBack(taken);
                  return ignored && waits && handlerOf(SIGINT) == SIG_IGN;
              }),
              0);
}

// Once the follow has ended, SIGINT and SIGTERM do again what they did
// before it: SIGTERM gives the held terminal back and ends the process.
TEST(FollowWake, AfterTheFollowSigintAndSigtermAreAsBefore) {
    testing::PseudoTerminal pty(25, 80);
    EXPECT_EQ(inChild([&] {
                  TakenSignals taken;
                  takeDisplaySignals(taken, HeldTerminal{pty.program, pty.program, true, false});
                  void (*const interrupt)(int) = handlerOf(SIGINT);
                  void (*const terminate)(int) = handlerOf(SIGTERM);
                  endFollowOnRequest(taken, -1, -1);
                  const bool followTook = handlerOf(SIGTERM) != terminate;
                  stopFollowOnRequest();
                  if (!followTook || handlerOf(SIGINT) != interrupt || handlerOf(SIGTERM) != terminate) return false;
                  ::raise(SIGTERM);
                  return false;
              }),
              128 + SIGTERM);
    testing::drain(pty.user);
}

// A resize that comes after the display has looked for one, just before
// the wait, still ends the wait at once; once only.
TEST(FollowWake, AResizeJustBeforeTheWaitEndsIt) {
    testing::PseudoTerminal pty(25, 80);
    EXPECT_EQ(inChild([&] {
                  TakenSignals taken;
                  takeDisplaySignals(taken, HeldTerminal{pty.program, pty.program, true, false});
                  endFollowOnRequest(taken, -1, -1);
                  ::raise(SIGWINCH);
                  const bool seen = terminalDisturbed();
                  // A second's wait: without the wake it would time out.
                  const bool woken = awaitFollowWake(-1, 1000) == FollowWake::disturbed;
                  const bool once = awaitFollowWake(-1, 0) == FollowWake::timedOut;
                  releaseTerminal();
                  return seen && woken && once;
              }),
              0);
    testing::drain(pty.user);
}

// On a held terminal the keys come one by one: another key wakes the wait,
// "q" ends the follow; the terminal's mode is given back at the end.
TEST(FollowWake, QOnTheTerminalAsksTheFollowToEnd) {
    testing::PseudoTerminal pty(25, 80);
    const termios found = pty.mode();
    const auto display = std::make_unique<TerminalDisplay>();
    TextConsole console;
    openTerminalDisplay(console, *display, pty.program, pty.program);
    endFollowOnRequest(display->signals, pty.program, pty.program);
    EXPECT_EQ(pty.mode().c_lflag & (ICANON | ECHO), 0u);
    EXPECT_NE(pty.mode().c_lflag & ISIG, 0u) << "Ctrl-C is still a signal";
    ASSERT_EQ(::write(pty.user, "x", 1), 1);
    EXPECT_EQ(awaitFollowWake(-1, -1), FollowWake::disturbed);
    ASSERT_EQ(::write(pty.user, "q", 1), 1);
    EXPECT_EQ(awaitFollowWake(-1, -1), FollowWake::endAsked);
    closeDisplay(console);
    EXPECT_EQ(pty.mode().c_lflag, found.c_lflag);
    testing::drain(pty.user);
}

// Where the keys' terminal is not held (the output redirected), they come
// line by line, and a line with "q" ends the follow.
TEST(FollowWake, QOnALineOfAnotherTerminal) {
    testing::PseudoTerminal pty(25, 80);
    EXPECT_EQ(inChild([&] {
                  TakenSignals taken;
                  endFollowOnRequest(taken, pty.program, -1);
                  const bool canonical = (pty.mode().c_lflag & ICANON) != 0;
                  const bool typed = ::write(pty.user, "q\n", 2) == 2;
                  return canonical && typed && awaitFollowWake(-1, -1) == FollowWake::endAsked;
              }),
              0);
}

}  // namespace
}  // namespace talwnd
