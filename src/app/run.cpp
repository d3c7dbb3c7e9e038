#include "app/run.h"

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

#include "base/failure.h"
#include "cmdline/switch_scan.h"
#include "log/log_reader.h"
#include "log/log_scanner.h"
#include "log/scan_thread.h"
#include "report/ansi_file.h"
#include "report/history_file.h"
#include "report/report_texts.h"
#include "report/screen_summary.h"
#include "report/stream_refreshes.h"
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

// The threads the run starts besides its own, decided once at start from
// the processors there are: the scan on two threads of its own where there
// are three processors or more (and the log is a plain file: a pipe could
// keep a thread waiting in a read when the run has to end), and up to four
// threads making a redirected stream's refreshes.
struct ThreadPlan {
    bool scanOnThreads;
    std::size_t refreshThreads;
};

ThreadPlan planThreads(const FigureShowing& showing) {
    const std::size_t processors = std::max(1u, std::thread::hardware_concurrency());
    return {processors > 2, showing.bytesOnWorkers ? std::min<std::size_t>(4, processors - 1) : 0};
}

// The refresh threads stop on every way out.
struct RefreshThreads {
    StreamRefreshes refreshes;
    ~RefreshThreads() { stopStreamRefreshes(refreshes); }
};

struct ScanOnThreads {
    std::unique_ptr<ScanThreads> scan = std::make_unique<ScanThreads>();
    ~ScanOnThreads() { stopScanThreads(*scan); }
};

struct ShownOn {
    TextConsole& console;
    ShownSummary& shown;
};

// Before each read of the log on the run's own thread: what was read so
// far is on the display while the read waits.
void beforeLogRead(void* context) {
    const ShownOn& on = *static_cast<const ShownOn*>(context);
    bringDisplayUpToDate(on.console, on.shown);
}

// On threads where that is sure to help, else on this thread alone.
void scan(LogReader& reader, TransferTotals& totals, bool onThreads, TextConsole& console, ShownSummary& shown) {
    const auto refresh = [&](const TransferTotals& current) { refreshSummary(console, shown, current); };
    if (onThreads && logIsRegularFile(reader.log)) {
        ScanOnThreads threads;
        if (startScanThreads(*threads.scan, reader)) {
            followScan(*threads.scan, totals, refresh);
            return;
        }
    }
    ShownOn on{console, shown};
    reader.beforeRead = beforeLogRead;
    reader.beforeReadContext = &on;
    scanLog(reader, totals, refresh);
}

}  // namespace

void run(TextConsole& console, const FigureShowing& showing, const char* const* environment) {
    TransferTotals totals;
    resetTotals(totals);
    clearScreen(console);
    drawFrame(console, dateText(localDateToday()).view());
    ShownSummary shown;
    shown.showing = &showing;
    // The frame is seen before the log is opened, which may wait (a pipe).
    bringDisplayUpToDate(console, shown);
    const ThreadPlan plan = planThreads(showing);
    RefreshThreads threads;
    if (plan.refreshThreads != 0) {
        startStreamRefreshes(threads.refreshes, plan.refreshThreads);
        if (threads.refreshes.workerCount != 0) shown.workers = &threads.refreshes;
    }
    try {
        OpenLog log;
        std::vector<char> buffer(logBlockSize);
        LogReader reader{log.file, buffer};
        scan(reader, totals, plan.scanOnThreads, console, shown);
    } catch (const Failure&) {
        bringDisplayUpToDate(console, shown);  // the failure report follows the last refresh
        throw;
    }
    // Up to date before a report file, whose lock may have to be waited for.
    bringDisplayUpToDate(console, shown);
    const ReportTexts texts = buildReportTexts(totals);
    placeCursor(console, 21, 1);
    // No default: a report kind without its case is a compiler warning.
    scanSwitches(environmentValue(environment, "CMDLINE"), [&](Report report) {
        switch (report) {
            case Report::history: appendHistoryBlock(console, texts, dateText(localDateToday()).view()); return;
            case Report::ansiScreen: appendAnsiScreen(texts, dateText(localDateToday()).view()); return;
        }
    });
}

}  // namespace talwnd
