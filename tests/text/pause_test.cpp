#include "text/pause.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <chrono>
#include <csignal>
#include <thread>

namespace talwnd {
namespace {

void onSignal(int) {}

// A handler that interrupts the sleep, as a resize does, does not shorten it.
TEST(Pause, ASignalHandledMeanwhileDoesNotCutItShort) {
    struct sigaction action {};
    action.sa_handler = onSignal;  // no SA_RESTART: the sleep is interrupted
    struct sigaction before {};
    ASSERT_EQ(::sigaction(SIGUSR2, &action, &before), 0);
    const pthread_t sleeper = ::pthread_self();
    const auto start = std::chrono::steady_clock::now();
    std::thread interrupter([sleeper] {
        for (int i = 0; i < 5; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ::pthread_kill(sleeper, SIGUSR2);
        }
    });
    pauseFor(200'000'000);
    const auto slept = std::chrono::steady_clock::now() - start;
    interrupter.join();
    ::sigaction(SIGUSR2, &before, nullptr);
    EXPECT_GE(slept, std::chrono::milliseconds(200));
}

}  // namespace
}  // namespace talwnd
