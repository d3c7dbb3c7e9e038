// Cost per completed transfer of showing the summary: the figure refresh on
// the screen model alone, with the redirected stream behind it, and with a
// terminal behind it (a pseudo-terminal whose other side is read at once),
// where the display follows at most 50 times a second; and the pieces: the
// due-check when nothing is due, and one terminal refresh after a figure
// refresh.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>

#include "log/transfer_totals.h"
#include "report/screen_summary.h"
#include "text/console_output.h"
#include "text/terminal_renderer.h"

namespace talwnd {
namespace {

// Totals that change like a log's: one more transfer each time.
void addTransfer(TransferTotals& totals, int i) {
    addCompletedTransfer(totals, i % 3 == 0 ? Direction::upload : Direction::download,
                         {12345 + i % 1000, static_cast<float>(i % 7), static_cast<float>(i % 60), 1650.5 + i % 100});
}

void refreshLoop(benchmark::State& state, TextConsole& console) {
    TransferTotals totals;
    ScreenSummary summary;
    clearScreen(console);
    drawFrame(console, "03-07-1991");
    int i = 0;
    for (auto _ : state) {
        addTransfer(totals, ++i);
        refreshFigures(console, summary, totals);
        if (displayUpdateDue()) updateDisplay(console);
    }
}

void BM_RefreshModelOnly(benchmark::State& state) {
    TextConsole console;
    refreshLoop(state, console);
}
BENCHMARK(BM_RefreshModelOnly);

// Runs `body` with a console whose output is open on the given descriptors.
template <typename Body>
void withOutput(int inputFd, int outputFd, Body body) {
    auto output = std::make_unique<ConsoleOutput>();
    openConsoleOutput(*output, inputFd, outputFd);
    TextConsole console;
    console.output = output.get();
    body(console);
    closeConsoleOutput(console);
}

void BM_RefreshRedirected(benchmark::State& state) {
    const int sink = ::open("/dev/null", O_WRONLY);
    withOutput(0, sink, [&](TextConsole& console) { refreshLoop(state, console); });
    ::close(sink);
}
BENCHMARK(BM_RefreshRedirected);

void BM_RefreshTerminal(benchmark::State& state) {
    const int user = ::posix_openpt(O_RDWR | O_NOCTTY);
    ::grantpt(user);
    ::unlockpt(user);
    const int program = ::open(::ptsname(user), O_RDWR | O_NOCTTY);
    std::atomic<bool> done{false};
    std::thread reader([&] {
        char bytes[65536];
        while (!done && ::read(user, bytes, sizeof bytes) > 0) {
        }
    });
    withOutput(program, program, [&](TextConsole& console) { refreshLoop(state, console); });
    done = true;
    ::close(program);
    reader.join();
    ::close(user);
}
BENCHMARK(BM_RefreshTerminal);

void BM_DueCheckNothingDue(benchmark::State& state) {
    const int sink = ::open("/dev/null", O_WRONLY);
    withOutput(0, sink, [&](TextConsole& console) {
        for (auto _ : state) {
            if (displayUpdateDue()) updateDisplay(console);
            benchmark::ClobberMemory();
        }
    });
    ::close(sink);
}
BENCHMARK(BM_DueCheckNothingDue);

void BM_TerminalRenderAfterRefresh(benchmark::State& state) {
    TextConsole console;
    clearScreen(console);
    drawFrame(console, "03-07-1991");
    TerminalView view;
    view.rows = 25;
    auto out = std::make_unique<OutputBuffer>();
    ScreenSummary summary;
    renderChanges(console.screen, view, *out);
    TransferTotals totals;
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        addTransfer(totals, ++i);
        refreshFigures(console, summary, totals);
        out->length = 0;
        state.ResumeTiming();
        renderChanges(console.screen, view, *out);
        benchmark::DoNotOptimize(out->length);
    }
}
BENCHMARK(BM_TerminalRenderAfterRefresh);

}  // namespace
}  // namespace talwnd
