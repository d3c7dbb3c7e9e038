#include "report/figure_showing.h"

#include "speed/stream_refreshes.h"
#include "text/display.h"

namespace talwnd {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto updateInterval = std::chrono::milliseconds(20);
// Reading the clock costs a third of a refresh that waits (some 25 ns against
// 75); read after this many refreshes, it costs under one per cent of them,
// and the refreshes between two readings take a few microseconds, far below
// the update interval.
constexpr unsigned refreshesPerClockReading = 64;

constexpr int yellow = 14;

void onModel(TextConsole& console, ShownSummary& shown, const TransferTotals& totals) {
    writeFigures(console, shown.summary, totals);
}

void onTerminal(TextConsole& console, ShownSummary& shown, const TransferTotals& totals) {
    deferFigures(console, shown.summary, totals);
    if (++shown.refreshesUnclocked < refreshesPerClockReading) return;
    shown.refreshesUnclocked = 0;
    keepDisplayPaced(console, shown);
}

void onStream(TextConsole& console, ShownSummary& shown, const TransferTotals& totals) {
    setColour(console, yellow, 0, 0);
    if (shown.workers != nullptr) queueRefresh(console, *shown.workers, totals);
    else writeText(console, streamBytes(shown.summary, totals));
}

// On a terminal only the last refresh of transfers taken at once is shown.
void lastOnTerminal(TextConsole& console, ShownSummary& shown, const TransferTotals&, std::span<const LineRecord>,
                    const TransferTotals& after) {
    onTerminal(console, shown, after);
}

// Each refresh of transfers taken at once, made again from their records.
template <auto refresh>
void eachRefresh(TextConsole& console, ShownSummary& shown, const TransferTotals& before,
                 std::span<const LineRecord> transfers, const TransferTotals&) {
    TransferTotals totals = before;
    replayTransfers(totals, transfers, [&](const TransferTotals& refreshed) { refresh(console, shown, refreshed); });
}

// A stream's workers make the refreshes again, each from its records.
void eachOnStream(TextConsole& console, ShownSummary& shown, const TransferTotals& before,
                  std::span<const LineRecord> transfers, const TransferTotals& after) {
    if (shown.workers == nullptr) return eachRefresh<onStream>(console, shown, before, transfers, after);
    setColour(console, yellow, 0, 0);
    queueTransferRefreshes(console, *shown.workers, before, transfers);
}

void nothingWaits(TextConsole&, ShownSummary&) {}

void terminalCatchUp(TextConsole& console, ShownSummary& shown) { writeWaitingFigures(console, shown.summary); }

// The model is written every refresh as it comes.
bool everyRefreshWritten(ShownSummary&, const TransferTotals&, const RecordBounds&) { return false; }

bool terminalBeforeBatch(ShownSummary& shown, const TransferTotals& start, const RecordBounds& batch) {
    return prepareForBatch(shown.summary, start, batch);
}

bool streamBeforeBatch(ShownSummary&, const TransferTotals&, const RecordBounds&) { return true; }

void streamCatchUp(TextConsole& console, ShownSummary& shown) {
    if (shown.workers != nullptr) writeQueuedRefreshes(console, *shown.workers);
}

}  // namespace

const FigureShowing figuresOnModel{onModel, nothingWaits, false, everyRefreshWritten, eachRefresh<onModel>};
const FigureShowing figuresOnTerminal{onTerminal, terminalCatchUp, false, terminalBeforeBatch, lastOnTerminal};
const FigureShowing figuresOnStream{onStream, streamCatchUp, true, streamBeforeBatch, eachOnStream};

void refreshSummary(TextConsole& console, ShownSummary& shown, const TransferTotals& totals) {
    shown.showing->refresh(console, shown, totals);
}

bool expectBatch(ShownSummary& shown, const TransferTotals& start, const RecordBounds& batch) {
    return shown.showing->beforeBatch(shown, start, batch);
}

void refreshFoldedSummary(TextConsole& console, ShownSummary& shown, const TransferTotals& before,
                          std::span<const LineRecord> transfers, const TransferTotals& after) {
    shown.showing->refreshFolded(console, shown, before, transfers, after);
}

void writeRefreshes(TextConsole& console, ShownSummary& shown) { shown.showing->catchUp(console, shown); }

void bringDisplayUpToDate(TextConsole& console, ShownSummary& shown) {
    writeRefreshes(console, shown);
    updateDisplay(console);
    shown.lastUpdate = Clock::now();
    shown.refreshesUnclocked = 0;
}

void startDisplayPace(ShownSummary& shown) { shown.lastUpdate = Clock::now(); }

void keepDisplayPaced(TextConsole& console, ShownSummary& shown) {
    if (Clock::now() - shown.lastUpdate >= updateInterval) bringDisplayUpToDate(console, shown);
}

}  // namespace talwnd
