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

// An output option's document is the run's one output.
DocumentDisplay& theDocument() {
    static DocumentDisplay document;
    return document;
}

void openDocument(TextConsole& console) { openDocumentDisplay(console, theDocument(), STDOUT_FILENO); }

// For a follow: it ends on request, "q" read from the standard input where
// that is a terminal, and where the standard output's reader goes away.
template <void (*open)(TextConsole&), auto display>
void openForFollow(TextConsole& console) {
    open(console);
    endFollowOnRequest(display().signals, STDIN_FILENO, STDOUT_FILENO);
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

void bringDisplayUpToDate(LiveSummary& live) {
    writeRefreshes(live);
    updateDisplay(live.console);
    restartPace(live.pace);
}

void keepDisplayPaced(LiveSummary& live) {
    if (paceDue(live.pace)) bringDisplayUpToDate(live);
}

namespace {

// A follow's kind: the kind of the run it follows on from on the same
// display, opened for the follow, with no further kind to switch to.
constexpr DisplayKind followedOf(DisplayKind kind, void (*open)(TextConsole&)) {
    kind.open = open;
    kind.withRefreshWorkers = nullptr;
    kind.follows = true;
    kind.followed = nullptr;
    return kind;
}

}  // namespace

constexpr DisplayKind followedTerminalKind = followedOf(terminalKind, openForFollow<openTerminal, theTerminal>);
constexpr DisplayKind followedDumbTerminalKind =
    followedOf(dumbTerminalKind, openForFollow<openDumbTerminal, theDumbTerminal>);

// Each refresh written out at the display's pace, for a reader that waits
// on it; no refresh workers, which pay only on a first read.
constexpr DisplayKind followedStreamKind = [] {
    DisplayKind kind = followedOf(streamKind, openForFollow<openStream, theStream>);
    kind.refresh = pacedOnStream;
    kind.refreshFolded = eachRefresh<pacedOnStream>;
    return kind;
}();

namespace {

// What an output option writes, on a document display: both its kind for a
// run and its kind for a follow are made of it, so that neither takes
// another output's writers.
struct OutputWriters {
    void (*summaryAfterReports)(LiveSummary& live, const TransferTotals& totals, const ReportTexts& texts,
                                std::string_view date);
    void (*reportFailure)(TextConsole& console, const Failure& failure);
    void (*summaryWhileFollowing)(LiveSummary& live, const TransferTotals& totals, std::string_view date);
};

// No refresh is shown: the output is written after the report files, or in
// a follow each time it has caught up.
constexpr DisplayKind outputKind(const OutputWriters& output, bool follows, const DisplayKind* followed) {
    return {
        .open = follows ? openForFollow<openDocument, theDocument> : openDocument,
        .refresh = unseen,
        .catchUp = nothingWaits,
        .beforeBatch = foldsAtOnce,
        .refreshFolded = unseenFolded,
        .summaryAtEnd = shownAlready,
        .summaryAfterReports = output.summaryAfterReports,
        .reportFailure = output.reportFailure,
        .summaryWhileFollowing = output.summaryWhileFollowing,
        .redirected = false,
        .withRefreshWorkers = nullptr,
        .follows = follows,
        .followed = followed,
    };
}

// An output's kind for a run, which names its kind for a follow.
constexpr DisplayKind runOutputKind(const OutputWriters& output, const DisplayKind& followed) {
    return outputKind(output, false, &followed);
}

constexpr DisplayKind followedOutputKind(const OutputWriters& output) { return outputKind(output, true, nullptr); }

constexpr OutputWriters jsonWriters{
    .summaryAfterReports = jsonAfterReports,
    .reportFailure = jsonFailureReport,
    .summaryWhileFollowing = jsonWhileFollowing,
};

}  // namespace

constexpr DisplayKind jsonKind = runOutputKind(jsonWriters, followedJsonKind);
constexpr DisplayKind followedJsonKind = followedOutputKind(jsonWriters);

}  // namespace talwnd
