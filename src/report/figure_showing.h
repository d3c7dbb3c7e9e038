#pragma once
// How the summary's figures reach the display, chosen once at start along
// with the display's kind:
// - on the screen model alone, every refresh is written at once;
// - on a terminal, which shows only what an update brings, a refresh waits
//   for the next update (deferFigures), and the terminal is updated at
//   least every 20 ms of the scan, by the monotonic clock;
// - on a redirected stream, every refresh is its bytes, made on worker
//   threads where some were started; the transfers of a batch of records
//   may be taken at once, as the workers fold them again for their bytes.
// Before a read of the log that may wait, the run brings the display up to
// date; between reads that do not, it keeps to the 20 ms.

#include <chrono>
#include <span>

#include "speed/chunk_scan.h"
#include "log/transfer_totals.h"
#include "report/screen_summary.h"
#include "text/text_console.h"

namespace talwnd {

struct StreamRefreshes;
struct ShownSummary;

struct FigureShowing {
    void (*refresh)(TextConsole& console, ShownSummary& shown, const TransferTotals& totals);
    // Writes every refresh that waits or is queued.
    void (*catchUp)(TextConsole& console, ShownSummary& shown);
    bool bytesOnWorkers;  // the refreshes' bytes may be made on worker threads
    // Before each batch of records of a scan on several threads; true where
    // the fold may take the batch's transfers at once.
    bool (*beforeBatch)(ShownSummary& shown, const TransferTotals& start, const RecordBounds& batch);
    // The refreshes of transfers taken at once: `transfers`, the records from
    // the first to the last, brought the totals from `before` to `after`.
    void (*refreshFolded)(TextConsole& console, ShownSummary& shown, const TransferTotals& before,
                          std::span<const LineRecord> transfers, const TransferTotals& after);
};

extern const FigureShowing figuresOnModel;
extern const FigureShowing figuresOnTerminal;
extern const FigureShowing figuresOnStream;

// The summary as this run shows it.
struct ShownSummary {
    const FigureShowing* showing = &figuresOnModel;
    ScreenSummary summary;
    StreamRefreshes* workers = nullptr;  // set where a stream's bytes are made on other threads
    std::chrono::steady_clock::time_point lastUpdate{};
    unsigned refreshesUnclocked = 0;  // since the clock was last read
};

// The figures of these totals, in the way chosen.
void refreshSummary(TextConsole& console, ShownSummary& shown, const TransferTotals& totals);
// Before a batch of records that brings refreshes from the totals `start`;
// true where its transfers may be taken at once.
bool expectBatch(ShownSummary& shown, const TransferTotals& start, const RecordBounds& batch);
// The refreshes of transfers taken at once (see FigureShowing).
void refreshFoldedSummary(TextConsole& console, ShownSummary& shown, const TransferTotals& before,
                          std::span<const LineRecord> transfers, const TransferTotals& after);
// Writes every refresh so far, to the display's model and buffer.
void writeRefreshes(TextConsole& console, ShownSummary& shown);
// Writes every refresh so far and brings the display up to date.
void bringDisplayUpToDate(TextConsole& console, ShownSummary& shown);
// Counts the display's pace from now, as if it had just been brought up to date.
void startDisplayPace(ShownSummary& shown);
// Brings it up to date where the last update is 20 ms old or more.
void keepDisplayPaced(TextConsole& console, ShownSummary& shown);

}  // namespace talwnd
