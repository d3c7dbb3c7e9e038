#include "app/run.h"

#include "app/follow.h"

#include <algorithm>
#include <memory>
#include <new>

#include "base/failure.h"
#include "cmdline/command_line.h"
#include "cmdline/switch_scan.h"
#include "log/log_file.h"
#include "log/log_scanner.h"
#include "log/log_tail.h"
#include "report/ansi_file.h"
#include "report/frame_text.h"
#include "report/history_file.h"
#include "report/report_texts.h"
#include "report/summary_frame.h"
#include "speed/chunk_scan.h"
#include "speed/stream_refreshes.h"
#include "speed/thread_plan.h"
#include "text/date_text.h"
#include "text/environment.h"
#include "text/short_text.h"
#include "text/terminal_signals.h"

namespace talwnd {
namespace {

constexpr std::size_t logBlockSize = 256 << 10;

// A plain file smaller than a block is read through a buffer of its size and
// a byte more, to see its end in one read; a small one comes from the heap
// the run has anyway, not from a mapping of its own.
std::size_t readBufferSize(std::optional<std::uint64_t> plainLogSize) {
    if (!plainLogSize || *plainLogSize >= logBlockSize) return logBlockSize;
    return std::max<std::size_t>(4096, static_cast<std::size_t>(*plainLogSize) + 1);
}

// The log is closed on every way out of the scan.
struct OpenLog {
    LogFile file = openLog();
    ~OpenLog() { closeLog(file); }
};

// The helper threads of a run and their buffers, all set up at start: the
// scan's workers, which split a plain file's chunks into lines and take their
// fields, and the threads that make a redirected stream's refreshes. They
// stop on every way out.
struct Helpers {
    StreamRefreshes refreshes;
    ChunkScan scan;
    bool scanning = false;  // the scan's workers run
    ~Helpers() { stop(); }
    void stop() {
        stopChunkScan(scan);
        scanning = false;
        stopStreamRefreshes(refreshes);
    }
};

// Helpers are optional. Where the system refuses one of them, its thread or
// its memory, every helper stops and the run is made on this thread alone:
// that needs nothing the run does not already have.
void startHelpers(Helpers& helpers, const ThreadPlan& plan, LogFile log, ChunkScanEnd end) {
    if (!plan.any()) return;
    try {
        if (plan.refreshWorkers != 0) {
            startStreamRefreshes(helpers.refreshes, plan.refreshWorkers);
            if (helpers.refreshes.workerCount != plan.refreshWorkers) return helpers.stop();
        }
        if (plan.scanWorkers != 0) {
            helpers.scanning = startChunkScan(helpers.scan, log, plan.scanWorkers, {}, end);
            if (!helpers.scanning) return helpers.stop();
        }
    } catch (const std::bad_alloc&) {
        helpers.stop();
    }
}

// A block of the log for the scan on this thread. What was read so far is
// on the display while a read waits, and a log without transfers, which
// makes no refreshes, still sees the display kept to its pace.
std::size_t readLogBlockShown(LiveSummary& live, LogFile log, std::span<char> buffer) {
    if (const std::optional<std::size_t> count = readLogBlockAtHand(log, buffer)) {
        keepDisplayPaced(live);
        return *count;
    }
    bringDisplayUpToDate(live);
    return readLogBlock(log, buffer);
}

}  // namespace

void run(TextConsole& console, const DisplayKind& kind, const char* const* environment,
         std::span<const char* const> operands) {
    TransferTotals totals;
    resetTotals(totals);
    clearScreen(console);
    // A follow keeps the frame's date for the report files; a run reads the
    // date anew at each.
    const ShortText frameDate = dateText(localDateToday());
    drawFrame(console, frameDate.view());
    LiveSummary live{.console = console, .kind = &kind, .summary = {}, .pace = {}};
    // The frame is seen before the log is opened where that may wait (a
    // pipe); a plain log's first update comes with its first figures.
    if (logOpenMayWait()) bringDisplayUpToDate(live);
    else restartPace(live.pace);
    OpenLog log;
    RunShape shape{.plainLogSize = plainLogSize(log.file), .redirected = kind.redirected, .processors = 1};
    // The processors are looked up only where a helper could pay with any
    // number of them: on a small log the lookup (the affinity mask, the
    // cgroup's files) would be a good part of the run.
    if (planThreads({shape.plainLogSize, shape.redirected, ~0u}).any()) shape.processors = usableProcessors();
    // Left uninitialised: the pages a log never reaches are never touched.
    const std::size_t bufferSize = readBufferSize(shape.plainLogSize);
    const auto buffer = std::make_unique_for_overwrite<char[]>(bufferSize);
    Helpers helpers;
    ThreadPlan plan = planThreads(shape);
    if (kind.withRefreshWorkers == nullptr) plan.refreshWorkers = 0;
    startHelpers(helpers, plan, log.file,
                 kind.follows ? ChunkScanEnd::handsOver : ChunkScanEnd::countsLineCutOff);
    if (helpers.refreshes.workerCount != 0 && kind.withRefreshWorkers != nullptr) {
        live.kind = kind.withRefreshWorkers;
        live.refreshWorkers = &helpers.refreshes;
    }
    const auto refresh = [&](const TransferTotals& current) { refreshSummary(live, current); };
    // Where the first read ends, for a follow.
    LogTail tail;
    try {
        if (helpers.scanning) {
            tail = foldChunkScan(
                helpers.scan, totals, refresh,
                [&](const TransferTotals& start, const RecordBounds& batch) {
                    return live.kind->beforeBatch(live, start, batch);
                },
                [&](const TransferTotals& before, std::span<const LineRecord> transfers, const TransferTotals& after) {
                    live.kind->refreshFolded(live, before, transfers, after);
                });
        } else if (!kind.follows) {
            // A follow reads the log from its start on this thread itself.
            scanLog(
                totals, {buffer.get(), bufferSize},
                [&](std::span<char> block) { return readLogBlockShown(live, log.file, block); }, refresh);
        }
        // The refreshes the workers made are written before they stop.
        writeRefreshes(live);
        helpers.stop();
        if (kind.follows) followLog(live, totals, log.file, tail, {buffer.get(), bufferSize}, frameDate.view());
        // SIGTERM ends the run again while a report file's lock is waited for.
        stopFollowOnRequest();
    } catch (const Failure&) {
        bringDisplayUpToDate(live);  // the failure report follows the last refresh
        throw;
    }
    closeLog(log.file);
    const auto reportDate = [&] { return kind.follows ? frameDate : dateText(localDateToday()); };
    const ReportTexts texts = buildReportTexts(totals);
    live.kind->summaryAtEnd(live, texts, reportDate().view());
    placeCursor(console, rowAfterSummary, 1);
    CommandLineBuffer command;
    scanSwitches(commandText(findEnvironmentValue(environment, "CMDLINE"), operands, command), [&](Report report) {
        // Up to date before a report file, whose lock may have to be waited for.
        bringDisplayUpToDate(live);
        // No default: a report kind without its case is a compiler warning.
        switch (report) {
            case Report::history: appendHistoryBlock(console, texts, reportDate().view()); return;
            case Report::ansiScreen: appendAnsiScreen(console, texts, reportDate().view()); return;
        }
    });
    live.kind->summaryAfterReports(live, totals, texts, frameDate.view());
}

}  // namespace talwnd
