#include "app/follow.h"

#include "log/follow_wait.h"
#include "log/followed_log.h"
#include "report/summary_frame.h"
#include "text/display.h"

namespace talwnd {
namespace {

// The log followed, closed on every way out: the run's descriptor taken
// over, since a rotation replaces it.
struct Following {
    FollowedLog log;
    Following(LogFile& file, const LogTail& tail) {
        startFollowing(log, file, tail);
        file = {};
    }
    ~Following() { stopFollowing(log); }
};

// How long the follow waits, at most, before it looks at the file: inotify
// is blind on a network file system, and its watch may have been refused.
constexpr int lookMilliseconds = 1000;

}  // namespace

void followLog(LiveSummary& live, TransferTotals& totals, LogFile& file, const LogTail& tail,
               std::span<char> buffer, std::string_view date) {
    Following following(file, tail);
    FollowedLog& log = following.log;
    const auto refresh = [&](const TransferTotals& current) { refreshSummary(live, current); };
    const auto paced = [&] { keepDisplayPaced(live); };
    const auto startOver = [&](StartOver why) {
        bringDisplayUpToDate(live);
        noteOnDisplay(live.console, why == StartOver::shorter ? shorterLogNote : replacedLogNote);
        resetTotals(totals);
        live.summary = {};
        // Cleared in the colours the console starts with, as at the run's start.
        const Screen atStart;
        setColour(live.console, atStart.foreground, atStart.background, 0);
        clearScreen(live.console);
        drawFrame(live.console, date);
        live.shownWhileFollowing.reset();
        live.kind->summaryWhileFollowing(live, totals, date);
    };
    const auto catchUp = [&] { return catchUpWithLog(log, totals, buffer, refresh, paced, startOver); };
    for (;;) {
        const TailEnd end = catchUp();
        // A pipe's data ends where its writer ends it, or at a 1Ah.
        if (!log.plain && end != TailEnd::nothingAtHand) break;
        bringDisplayUpToDate(live);
        live.kind->summaryWhileFollowing(live, totals, date);
        // Nobody sees the summary any more (a pipe's reader went away).
        if (outputRefusal(live.console) != 0) break;
        const FollowWake wake = log.plain ? awaitFollowWake(log.watch.descriptor, lookMilliseconds)
                                          : awaitFollowWake(log.file.descriptor, -1);
        // The output's reader may have gone while the log was quiet: the
        // log as it is then counts, as after a refusal.
        if (wake == FollowWake::endAsked || wake == FollowWake::outputGone) {
            catchUp();
            break;
        }
        if (wake == FollowWake::event) drainLogWatch(log.watch);
    }
    endTail(log.tail, totals, refresh);
    // On the model before the cursor goes below the frame, as after a scan.
    writeRefreshes(live);
    redrawWholeDisplay(live.console);
}

}  // namespace talwnd
