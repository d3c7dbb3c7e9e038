// Cost per completed transfer of showing the summary: the figure refresh on
// the screen model alone, with the redirected stream behind it, and with a
// terminal behind it (a pseudo-terminal whose other side is read at once),
// where the display is brought up to date at its pace by the clock; and the
// pieces: one reading of the monotonic clock, and one terminal refresh after
// a figure refresh.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "app/display_kinds.h"
#include "log/transfer_totals.h"
#include "report/screen_summary.h"
#include "report/summary_frame.h"
#include "text/stream_display.h"
#include "text/terminal_display.h"
#include "text/terminal_renderer.h"

namespace talwnd {
namespace {

// Totals that change like a log's: one more transfer each time.
void addTransfer(TransferTotals& totals, int i) {
    addCompletedTransfer(totals, i % 3 == 0 ? Direction::upload : Direction::download,
                         {12345 + i % 1000, static_cast<float>(i % 7), static_cast<float>(i % 60), 1650.5 + i % 100});
}

void refreshLoop(benchmark::State& state, TextConsole& console, const DisplayKind& kind) {
    TransferTotals totals;
    auto live = std::make_unique<LiveSummary>(LiveSummary{.console = console, .kind = &kind, .summary = {}, .pace = {}});
    clearScreen(console);
    drawFrame(console, "03-07-1991");
    int i = 0;
    for (auto _ : state) {
        addTransfer(totals, ++i);
        refreshSummary(*live, totals);
    }
    bringDisplayUpToDate(*live);
}

void BM_RefreshModelOnly(benchmark::State& state) {
    TextConsole console;
    refreshLoop(state, console, modelOnlyKind);
}
BENCHMARK(BM_RefreshModelOnly);

void BM_RefreshRedirected(benchmark::State& state) {
    const int sink = ::open("/dev/null", O_WRONLY);
    auto display = std::make_unique<StreamDisplay>();
    TextConsole console;
    openStreamDisplay(console, *display, sink);
    refreshLoop(state, console, streamKind);
    closeDisplay(console);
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
    {
        auto display = std::make_unique<TerminalDisplay>();
        TextConsole console;
        openTerminalDisplay(console, *display, program, program);
        refreshLoop(state, console, terminalKind);
        closeDisplay(console);
    }
    done = true;
    ::close(program);
    reader.join();
    ::close(user);
}
BENCHMARK(BM_RefreshTerminal);

void BM_ClockReading(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(std::chrono::steady_clock::now());
}
BENCHMARK(BM_ClockReading);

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
        writeFigures(console, summary, totals);
        out->length = 0;
        state.ResumeTiming();
        renderChanges(console.screen, view, *out);
        benchmark::DoNotOptimize(out->length);
    }
}
BENCHMARK(BM_TerminalRenderAfterRefresh);

}  // namespace
}  // namespace talwnd
