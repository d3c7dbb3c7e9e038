#pragma once
// The scan of the transfer log: what each line is, and the rule, line by
// line, by which lines count aborts and add completed transfers, with the
// summary refreshed after each transfer.

#include <cstdint>
#include <span>
#include <type_traits>

#include "log/line_additions.h"
#include "log/line_split.h"
#include "log/log_line.h"
#include "log/transfer_totals.h"

namespace talwnd {

// Inline, as they are asked of every line.

// A line with "D" or "C" as its kind letter is passed over.
inline bool isSkipLine(const LogLine& line) {
    const char kind = letterAt(line, logColumns.kindLetter);
    return kind == 'D' || kind == 'C';
}
// " 0" as the abort mark marks an aborted transfer.
inline bool isAbortLine(const LogLine& line) { return lineField(line, logColumns.abortMark) == " 0"; }
// "S" or "s" as the direction letter is an upload; anything else, or none,
// a download.
inline Direction directionOf(const LogLine& line) {
    const char letter = letterAt(line, logColumns.direction);
    return letter == 'S' || letter == 's' ? Direction::upload : Direction::download;
}
// The byte count, seconds, minutes and rate of a completed transfer, taken in
// this order; a field that cannot be taken ends the run.
CompletedTransfer completedTransferOf(const LogLine& line);

// Where the scan stands between two lines. Skip lines at the top are passed
// over. An abort line counts an abort of its own direction; after it one
// skip line is passed over, and after a second one the next line counts an
// abort of its own direction, whatever it holds. A line that is neither a
// skip line nor an abort line is a completed transfer, wherever it stands
// (after an abort line and two skip lines it counts an abort as well), and
// the scan is at the top again after it.
enum class ScanPlace : std::uint8_t {
    top,             // skip lines are passed over
    afterAbort,      // after an abort line: a skip line is passed over
    afterAbortSkip,  // after that skip line: a second one makes the next line count
    countsNext,      // after the second: the next line counts an abort, whatever it holds
};

struct ScanStep {
    bool countsAbort;   // the line counts an abort of its direction
    bool addsTransfer;  // and is added as a completed transfer, after the abort
};

// Whether the line is an abort line, from a bool or from a function that
// tells it.
template <class AbortLine>
constexpr bool abortLineAnswer(AbortLine&& abortLine) {
    if constexpr (std::is_invocable_r_v<bool, AbortLine>) return abortLine();
    else return abortLine;
}

// The rule for one line, from where the scan stands; `place` moves on.
// `abortLine` tells whether the line is an abort line: as a function, it is
// asked only where the rule needs the answer, as it does not for a skip line
// that cannot count.
template <class AbortLine>
constexpr ScanStep stepScan(ScanPlace& place, bool skipLine, AbortLine&& abortLine) {
    const bool counted = place == ScanPlace::countsNext;
    if ((counted || !skipLine) && abortLineAnswer(abortLine)) {
        place = ScanPlace::afterAbort;
        return {true, false};
    }
    if (skipLine) {
        switch (place) {
            case ScanPlace::top: break;
            case ScanPlace::afterAbort:
            case ScanPlace::countsNext: place = ScanPlace::afterAbortSkip; break;
            case ScanPlace::afterAbortSkip: place = ScanPlace::countsNext; break;
        }
        return {counted, false};
    }
    place = ScanPlace::top;
    return {counted, true};
}

// The line's completed transfer added to `totals`, and `refresh` called with
// them.
template <class Refresh>
void addTransferOf(TransferTotals& totals, const LogLine& line, Refresh&& refresh) {
    addCompletedTransfer(totals, directionOf(line), completedTransferOf(line));
    refresh(static_cast<const TransferTotals&>(totals));
}

// One line of the log, or the record of one, through the rule: what it adds
// by itself applied to `totals`, then the abort it counts counted in its own
// direction, then `addTransfer(line)` called where it adds a completed
// transfer. Every way of scanning steps its lines here. Always inlined into
// the loops that step lines, where a call for each line would cost about as
// much as the split of a short line.
template <class Line, class AddTransfer>
[[gnu::always_inline]] inline void stepLine(ScanPlace& place, TransferTotals& totals, const Line& line,
                                            AddTransfer&& addTransfer) {
    addLineAdditions(totals, lineAdditionsOf(line));
    const ScanStep step = stepScan(place, isSkipLine(line), [&] { return isAbortLine(line); });
    if (step.countsAbort) countAbort(totals, directionOf(line));
    if (step.addsTransfer) addTransfer(line);
}

// One line of the log through the rule, with `refresh` called with the
// totals after a transfer.
template <class Refresh>
[[gnu::always_inline]] inline void scanLine(ScanPlace& place, TransferTotals& totals, const LogLine& line,
                                            Refresh&& refresh) {
    stepLine(place, totals, line, [&](const LogLine& transfer) { addTransferOf(totals, transfer, refresh); });
}

// Scans the log from its start to the end of its data, on this thread, as
// `read(buffer)` gives its blocks (splitLog). Never inlined: in the run's
// own function the split's loop loses registers to the run's state.
template <class Read, class Refresh>
[[gnu::noinline]] void scanLog(TransferTotals& totals, std::span<char> buffer, Read&& read, Refresh&& refresh) {
    ScanPlace place = ScanPlace::top;
    splitLog(buffer, read, [&](const LogLine& line) {
        scanLine(place, totals, line, refresh);
        return true;
    });
}

}  // namespace talwnd
