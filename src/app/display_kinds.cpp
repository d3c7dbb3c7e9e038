#include "app/display_kinds.h"

#include <unistd.h>

#include "app/failure_report.h"
#include "report/frame_text.h"
#include "report/history_file.h"
#include "report/json_summary.h"
#include "report/stream_figures.h"
#include "report/waiting_figures.h"
#include "speed/batch_reach.h"
#include "speed/chunk_scan.h"
#include "text/document_display.h"
#include "text/dumb_terminal_display.h"
#include "text/stream_display.h"
#include "text/terminal_display.h"
#include "text/terminal_signals.h"

namespace talwnd {
namespace {

void openNothing(TextConsole&) {}

// The displays of a run: large, and one for the whole run.
TerminalDisplay& theTerminal() {
    static TerminalDisplay terminal;
    return terminal;
}
DumbTerminalDisplay& theDumbTerminal() {
    static DumbTerminalDisplay terminal;
    return terminal;
}
StreamDisplay& theStream() {
    static StreamDisplay stream;
    return stream;
}

void openTerminal(TextConsole& console) { openTerminalDisplay(console, theTerminal(), STDIN_FILENO, STDOUT_FILENO); }

void openDumbTerminal(TextConsole& console) {
    openDumbTerminalDisplay(console, theDumbTerminal(), STDIN_FILENO, STDOUT_FILENO, localeIsUtf8());
}

void openStream(TextConsole& console) { openStreamDisplay(console, theStream(), STDOUT_FILENO); }

// A follow ends on request, "q" read from the standard input where that is
// a terminal, and where the standard output's reader goes away.
void openFollowedTerminal(TextConsole& console) {
    openTerminal(console);
    endFollowOnRequest(theTerminal().signals, STDIN_FILENO, STDOUT_FILENO);
}

void openFollowedDumbTerminal(TextConsole& console) {
    openDumbTerminal(console);
    endFollowOnRequest(theDumbTerminal().signals, STDIN_FILENO, STDOUT_FILENO);
}

void openFollowedStream(TextConsole& console) {
    openStream(console);
    endFollowOnRequest(theStream().signals, STDIN_FILENO, STDOUT_FILENO);
}

// The JSON object is the run's one output.
DocumentDisplay& theDocument() {
    static DocumentDisplay document;
    return document;
}

void openJson(TextConsole& console) { openDocumentDisplay(console, theDocument(), STDOUT_FILENO); }

void openFollowedJson(TextConsole& console) {
    openJson(console);
    endFollowOnRequest(theDocument().signals, STDIN_FILENO, STDOUT_FILENO);
}

void nothingWaits(LiveSummary&) {}

void shownAlready(LiveSummary&, const ReportTexts&, std::string_view) {}

void nothingFollows(LiveSummary&, const TransferTotals&, const ReportTexts&, std::string_view) {}

// The display is brought up to date on its own.
void shownAlone(LiveSummary&, const TransferTotals&, std::string_view) {}

void jsonAfterReports(LiveSummary& live, const TransferTotals& totals, const ReportTexts& texts,
                      std::string_view date) {
    writeDocument(live.console, jsonSummary(totals, texts, date));
}

// JSON Lines: an object where the totals changed since the last one, or
// none was written since the start or a start-over.
void jsonWhileFollowing(LiveSummary& live, const TransferTotals& totals, std::string_view date) {
    if (live.shownWhileFollowing && changedTotals(*live.shownWhileFollowing, totals) == 0) return;
    live.shownWhileFollowing = totals;
    writeDocument(live.console, jsonSummary(totals, buildReportTexts(totals), date));
}

void jsonFailureReport(TextConsole& console, const Failure& failure) {
    writeDocument(console, jsonFailure(failureTextOf(failure.text), locationText(failure.step).view()));
}

// Each refresh of transfers taken at once, made again from their records.
template <auto refresh>
void eachRefresh(LiveSummary& live, const TransferTotals& before, std::span<const LineRecord> transfers,
                 const TransferTotals&) {
    TransferTotals totals = before;
    replayTransfers(totals, transfers, [&](const TransferTotals& refreshed) { refresh(live, refreshed); });
}

void onModel(LiveSummary& live, const TransferTotals& totals) { writeFigures(live.console, live.summary, totals); }

// The model is written every refresh as it comes.
bool everyRefreshWritten(LiveSummary&, const TransferTotals&, const RecordBounds&) { return false; }

void onTerminal(LiveSummary& live, const TransferTotals& totals) {
    deferFigures(live.console, live.summary, totals);
    if (clockDue(live.pace)) keepDisplayPaced(live);
}

void terminalCatchUp(LiveSummary& live) { writeWaitingFigures(live.console, live.summary); }

bool terminalBeforeBatch(LiveSummary& live, const TransferTotals& start, const RecordBounds& batch) {
    return prepareForBatch(live.summary, start, batch);
}

// On a terminal only the last refresh of transfers taken at once is shown.
void lastOnTerminal(LiveSummary& live, const TransferTotals&, std::span<const LineRecord>,
                    const TransferTotals& after) {
    onTerminal(live, after);
}

// A dumb terminal shows the summary once, at the end; JSON after the
// report files.
void unseen(LiveSummary&, const TransferTotals&) {}

void unseenFolded(LiveSummary&, const TransferTotals&, std::span<const LineRecord>, const TransferTotals&) {}

void historyLinesAtEnd(LiveSummary& live, const ReportTexts& texts, std::string_view date) {
    continueBelowSummary(live.console);
    for (const std::string& line : historyBlockLines(texts, date)) writeLine(live.console, line);
}

void onStream(LiveSummary& live, const TransferTotals& totals) {
    setColour(live.console, figureColour, 0, 0);
    writeText(live.console, streamBytes(live.summary, totals));
}

bool foldsAtOnce(LiveSummary&, const TransferTotals&, const RecordBounds&) { return true; }

// Written out at the display's pace, as a terminal is brought up to date.
void pacedOnStream(LiveSummary& live, const TransferTotals& totals) {
    onStream(live, totals);
    if (clockDue(live.pace)) keepDisplayPaced(live);
}

void queuedOnStream(LiveSummary& live, const TransferTotals& totals) {
    setColour(live.console, figureColour, 0, 0);
    queueRefresh(live.console, *live.refreshWorkers, totals);
}

void queuedCatchUp(LiveSummary& live) { writeQueuedRefreshes(live.console, *live.refreshWorkers); }

// The workers make the refreshes again, each from its records.
void eachQueuedOnStream(LiveSummary& live, const TransferTotals& before, std::span<const LineRecord> transfers,
                        const TransferTotals&) {
    setColour(live.console, figureColour, 0, 0);
    queueTransferRefreshes(live.console, *live.refreshWorkers, before, transfers);
}

}  // namespace

constexpr DisplayKind modelOnlyKind{
    .open = openNothing,
    .refresh = onModel,
    .catchUp = nothingWaits,
    .beforeBatch = everyRefreshWritten,
    .refreshFolded = eachRefresh<onModel>,
    .summaryAtEnd = shownAlready,
    .summaryAfterReports = nothingFollows,
    .reportFailure = reportFailure,
    .summaryWhileFollowing = shownAlone,
    .redirected = false,
    .withRefreshWorkers = nullptr,
    .follows = false,
    .followed = nullptr,
};

constexpr DisplayKind terminalKind{
    .open = openTerminal,
    .refresh = onTerminal,
    .catchUp = terminalCatchUp,
    .beforeBatch = terminalBeforeBatch,
    .refreshFolded = lastOnTerminal,
    .summaryAtEnd = shownAlready,
    .summaryAfterReports = nothingFollows,
    .reportFailure = reportFailure,
    .summaryWhileFollowing = shownAlone,
    .redirected = false,
    .withRefreshWorkers = nullptr,
    .follows = false,
    .followed = &followedTerminalKind,
};

constexpr DisplayKind dumbTerminalKind{
    .open = openDumbTerminal,
    .refresh = unseen,
    .catchUp = nothingWaits,
    .beforeBatch = foldsAtOnce,
    .refreshFolded = unseenFolded,
    .summaryAtEnd = historyLinesAtEnd,
    .summaryAfterReports = nothingFollows,
    .reportFailure = reportFailure,
    .summaryWhileFollowing = shownAlone,
    .redirected = false,
    .withRefreshWorkers = nullptr,
    .follows = false,
    .followed = &followedDumbTerminalKind,
};

constexpr DisplayKind streamKind{
    .open = openStream,
    .refresh = onStream,
    .catchUp = nothingWaits,
    .beforeBatch = foldsAtOnce,
    .refreshFolded = eachRefresh<onStream>,
    .summaryAtEnd = shownAlready,
    .summaryAfterReports = nothingFollows,
    .reportFailure = reportFailure,
    .summaryWhileFollowing = shownAlone,
    .redirected = true,
    .withRefreshWorkers = &streamWithRefreshWorkersKind,
    .follows = false,
    .followed = &followedStreamKind,
};

constexpr DisplayKind streamWithRefreshWorkersKind{
    .open = openStream,
    .refresh = queuedOnStream,
    .catchUp = queuedCatchUp,
    .beforeBatch = foldsAtOnce,
    .refreshFolded = eachQueuedOnStream,
    .summaryAtEnd = shownAlready,
    .summaryAfterReports = nothingFollows,
    .reportFailure = reportFailure,
    .summaryWhileFollowing = shownAlone,
    .redirected = true,
    .withRefreshWorkers = nullptr,
    .follows = false,
    .followed = nullptr,
};

constexpr DisplayKind jsonKind{
    .open = openJson,
    .refresh = unseen,
    .catchUp = nothingWaits,
    .beforeBatch = foldsAtOnce,
    .refreshFolded = unseenFolded,
    .summaryAtEnd = shownAlready,
    .summaryAfterReports = jsonAfterReports,
    .reportFailure = jsonFailureReport,
    .summaryWhileFollowing = shownAlone,
    .redirected = false,
    .withRefreshWorkers = nullptr,
    .follows = false,
    .followed = &followedJsonKind,
};

void bringDisplayUpToDate(LiveSummary& live) {
    writeRefreshes(live);
    updateDisplay(live.console);
    restartPace(live.pace);
}

void keepDisplayPaced(LiveSummary& live) {
    if (paceDue(live.pace)) bringDisplayUpToDate(live);
}

namespace {

// A follow's kind: the kind of the run it follows on from, opened for the
// follow, with no further kind to switch to.
constexpr DisplayKind followedOf(DisplayKind kind, void (*open)(TextConsole&)) {
    kind.open = open;
    kind.withRefreshWorkers = nullptr;
    kind.follows = true;
    kind.followed = nullptr;
    return kind;
}

}  // namespace

constexpr DisplayKind followedTerminalKind = followedOf(terminalKind, openFollowedTerminal);
constexpr DisplayKind followedDumbTerminalKind = followedOf(dumbTerminalKind, openFollowedDumbTerminal);

// Each refresh written out at the display's pace, for a reader that waits
// on it; no refresh workers, which pay only on a first read.
constexpr DisplayKind followedStreamKind = [] {
    DisplayKind kind = followedOf(streamKind, openFollowedStream);
    kind.refresh = pacedOnStream;
    kind.refreshFolded = eachRefresh<pacedOnStream>;
    return kind;
}();

// An object each time the follow has caught up.
constexpr DisplayKind followedJsonKind = [] {
    DisplayKind kind = followedOf(jsonKind, openFollowedJson);
    kind.summaryWhileFollowing = jsonWhileFollowing;
    return kind;
}();

}  // namespace talwnd
