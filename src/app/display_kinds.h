#pragma once
// The kinds of display a run can have, each one table: how its console is
// opened, and how the summary's figures reach it, refresh by refresh and in
// the batches of a scan on several threads.
// - On the screen model alone (tests and tools), every refresh is written
//   as it comes.
// - On a terminal, which shows only what an update brings, a refresh waits
//   for the next update (deferFigures), the terminal is updated at the
//   display's pace during the scan (display_pace.h), and a batch of
//   records that changes no figure's length folds into its last refresh.
// - On a dumb terminal, which takes nothing but text, no refresh is shown:
//   the summary's text, the lines of a history block, follows the scan
//   once.
// - On a redirected stream, every refresh is its bytes; the transfers of a
//   batch of records may be taken at once, and their refreshes are made
//   again from the records. Where refresh workers run, the stream takes the
//   kind that has them make the bytes.
// - As JSON (--json), no refresh is shown: one JSON object follows the
//   report files, or is the failure report, and nothing else is written;
//   in a follow, JSON Lines: one object more each time new lines have been
//   counted and the follow waits, and one after each start-over.
// Before a read of the log that may wait, the run brings the display up to
// date; between reads that do not, it keeps to the pace.
// An output option's kinds, for a run and for a follow, are both made of
// its writers alone.
// Each has a kind of its own for a follow of the log as it grows, which
// SIGINT, SIGTERM and "q" on the terminal end; its redirected stream is
// written out at the display's pace while the log is read, so that a
// reader of a pipe sees each refresh soon after its line has come.

#include <optional>
#include <span>
#include <string_view>

#include "base/failure.h"
#include "log/line_record.h"
#include "log/transfer_totals.h"
#include "app/display_pace.h"
#include "report/report_texts.h"
#include "report/screen_summary.h"
#include "speed/record_bounds.h"
#include "speed/stream_refreshes.h"
#include "text/text_console.h"

namespace talwnd {

struct LiveSummary;

struct DisplayKind {
    // Opens the console's display on the standard input and output.
    void (*open)(TextConsole& console);
    // After every completed transfer.
    void (*refresh)(LiveSummary& live, const TransferTotals& totals);
    // Writes every refresh that waits or is queued.
    void (*catchUp)(LiveSummary& live);
    // Before each batch of records of a scan on several threads; true where
    // the fold may take the batch's transfers at once.
    bool (*beforeBatch)(LiveSummary& live, const TransferTotals& start, const RecordBounds& batch);
    // The refreshes of transfers taken at once: `transfers`, the records from
    // the first to the last, brought the totals from `before` to `after`.
    void (*refreshFolded)(LiveSummary& live, const TransferTotals& before, std::span<const LineRecord> transfers,
                          const TransferTotals& after);
    // After the scan, with the report texts of its totals and the date
    // text: the summary where the display has not shown it.
    void (*summaryAtEnd)(LiveSummary& live, const ReportTexts& texts, std::string_view date);
    // Once the report files are appended, with the totals, their report
    // texts and the frame's date text: the summary where it follows them.
    void (*summaryAfterReports)(LiveSummary& live, const TransferTotals& totals, const ReportTexts& texts,
                                std::string_view date);
    // The report of the failed step that ended the run.
    void (*reportFailure)(TextConsole& console, const Failure& failure);
    // In a follow, with the frame's date text: the summary where the display
    // shows it only now and then, each time the follow has caught up with
    // the log and waits, and right after a start-over.
    void (*summaryWhileFollowing)(LiveSummary& live, const TransferTotals& totals, std::string_view date);
    // Every refresh reaches the output, one after another.
    bool redirected;
    // The kind to take once refresh workers run; none where they never pay.
    const DisplayKind* withRefreshWorkers;
    // The run follows the log as it grows (follow.h).
    bool follows;
    // The kind for a follow; none for a kind that follows already.
    const DisplayKind* followed;
};

extern const DisplayKind modelOnlyKind;
extern const DisplayKind terminalKind;
extern const DisplayKind dumbTerminalKind;
extern const DisplayKind streamKind;
extern const DisplayKind streamWithRefreshWorkersKind;
extern const DisplayKind jsonKind;
extern const DisplayKind followedTerminalKind;
extern const DisplayKind followedDumbTerminalKind;
extern const DisplayKind followedStreamKind;
extern const DisplayKind followedJsonKind;

// The summary as this run shows it live.
struct LiveSummary {
    TextConsole& console;
    const DisplayKind* kind;
    ScreenSummary summary;
    DisplayPace pace;
    StreamRefreshes* refreshWorkers = nullptr;  // with streamWithRefreshWorkersKind
    // The totals of the summary a follow showed last while it went on; none
    // since its start or its last start-over.
    std::optional<TransferTotals> shownWhileFollowing{};
};

// The figures of these totals, as the kind shows them.
inline void refreshSummary(LiveSummary& live, const TransferTotals& totals) { live.kind->refresh(live, totals); }
// Writes every refresh so far, to the display's model and buffer.
inline void writeRefreshes(LiveSummary& live) { live.kind->catchUp(live); }
// Writes every refresh so far and brings the display up to date.
void bringDisplayUpToDate(LiveSummary& live);
// Brings it up to date where the pace says it is due (paceDue).
void keepDisplayPaced(LiveSummary& live);

}  // namespace talwnd
