#include "app/run.h"

#include <algorithm>
#include <thread>
#include <vector>

#include "base/failure.h"
#include "cmdline/switch_scan.h"
#include "log/chunk_scan.h"
#include "log/log_reader.h"
#include "log/log_scanner.h"
#include "report/ansi_file.h"
#include "report/history_file.h"
#include "report/report_texts.h"
#include "report/screen_summary.h"
#include "report/stream_refreshes.h"
#include "text/console_output.h"
#include "text/date_text.h"
#include "text/environment.h"

namespace talwnd {
namespace {

constexpr std::size_t logBlockSize = 1 << 20;

// The log is closed on every way out of the scan.
struct OpenLog {
    LogFile file = openLog();
    ~OpenLog() { closeLog(file); }
};

// A redirected stream's refreshes are made by up to four other threads; the
// threads stop on every way out.
struct RefreshThreads {
    StreamRefreshes refreshes;
    ~RefreshThreads() { stopStreamRefreshes(refreshes); }
};

// The scan's workers read a plain file only: a pipe could keep a thread
// waiting in a read when the run has to end. Neither they nor the refresh
// threads take signals: the handlers belong to the run's thread.
struct ScanOnThreads {
    ChunkScan scan;
    ~ScanOnThreads() { stopChunkScan(scan); }
};

std::size_t processorCount() { return std::max(1u, std::thread::hardware_concurrency()); }

std::size_t refreshThreadCount(const TextConsole& console) {
    if (!console.screenBypassed) return 0;
    return std::min<std::size_t>(4, processorCount() - 1);
}

// On threads where that is sure to help, else on this thread alone.
template <class Refresh>
void scan(LogReader& reader, TransferTotals& totals, const Refresh& refresh) {
    if (processorCount() > 2 && logIsRegularFile(reader.log)) {
        ScanOnThreads threads;
        bool started;
        {
            const SignalsHeld held;
            started = startChunkScan(threads.scan, reader.log, processorCount() - 1);
        }
        if (started) {
            foldChunkScan(threads.scan, totals, refresh);
            return;
        }
    }
    scanLog(reader, totals, refresh);
}

}  // namespace

void run(TextConsole& console, const char* const* environment) {
    TransferTotals totals;
    resetTotals(totals);
    clearScreen(console);
    drawFrame(console, dateText(localDateToday()).view());
    ScreenSummary summary;
    summary.deferring = displayShowsOnlyUpdates(console);
    RefreshThreads threads;
    if (const std::size_t count = refreshThreadCount(console); count != 0) {
        const SignalsHeld held;
        startStreamRefreshes(threads.refreshes, count);
        if (threads.refreshes.workerCount != 0) summary.workers = &threads.refreshes;
    }
    try {
        OpenLog log;
        std::vector<char> buffer(logBlockSize);
        LogReader reader{log.file, buffer};
        const auto refresh = [&](const TransferTotals& current) {
            refreshFigures(console, summary, current);
            if (displayUpdateDue()) {
                completeRefresh(console, summary);
                updateDisplay(console);
            }
        };
        scan(reader, totals, refresh);
    } catch (const Failure&) {
        completeRefresh(console, summary);  // the failure report follows the last refresh
        throw;
    }
    completeRefresh(console, summary);
    const ReportTexts texts = buildReportTexts(totals);
    placeCursor(console, 21, 1);
    scanSwitches(environmentValue(environment, "CMDLINE"), [&](Report report) {
        if (report == Report::history) appendHistoryBlock(console, texts, dateText(localDateToday()).view());
        else appendAnsiScreen(texts, dateText(localDateToday()).view());
    });
}

}  // namespace talwnd
