#include "app/run.h"

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

#include "app/failure.h"
#include "cmdline/switch_scan.h"
#include "log/log_reader.h"
#include "log/log_scanner.h"
#include "log/scan_thread.h"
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

// A redirected stream's refreshes are made by up to four other threads,
// leaving one processor to the scan; the threads stop on every way out.
struct RefreshThreads {
    StreamRefreshes refreshes;
    ~RefreshThreads() { stopStreamRefreshes(refreshes); }
};

// The scan runs on two threads of its own where there are more processors.
// Neither it nor the refresh threads take signals: the handlers belong to
// the run's thread.
struct ScanOnThreads {
    std::unique_ptr<ScanThreads> scan = std::make_unique<ScanThreads>();
    ~ScanOnThreads() { stopScanThreads(*scan); }
};

std::size_t processorCount() { return std::max(1u, std::thread::hardware_concurrency()); }

std::size_t refreshThreadCount(const TextConsole& console) {
    if (!console.screenBypassed) return 0;
    return std::min<std::size_t>(4, processorCount() - 1);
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
        summary.workers = &threads.refreshes;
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
        if (processorCount() > 2) {
            ScanOnThreads scan;
            {
                const SignalsHeld held;
                startScanThreads(*scan.scan, reader);
            }
            followScan(*scan.scan, totals, refresh);
        } else {
            scanLog(reader, totals, refresh);
        }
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
