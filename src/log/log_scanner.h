#pragma once
// The scan of the transfer log: what each line is, and the rule, line by
// line, by which lines count aborts and add completed transfers, with the
// summary refreshed after each transfer.

#include <cstdint>
#include <span>

#include "log/line_split.h"
#include "log/log_line.h"
#include "log/transfer_totals.h"

namespace talwnd {

// A line with "D" or "C" as its kind letter is passed over.
bool isSkipLine(const LogLine& line);
// " 0" as the abort mark marks an aborted transfer.
bool isAbortLine(const LogLine& line);
// "S" or "s" as the direction letter is an upload; anything else, or none,
// a download.
Direction directionOf(const LogLine& line);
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

// The rule for one line, from where the scan stands; `place` moves on.
constexpr ScanStep stepScan(ScanPlace& place, bool skipLine, bool abortLine) {
    const bool counted = place == ScanPlace::countsNext;
    if (abortLine && (counted || !skipLine)) {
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

// One line of the log through the rule: its abort counted and its transfer
// added to `totals`, with `refresh` called with them after a transfer.
template <class Refresh>
void scanLine(ScanPlace& place, TransferTotals& totals, const LogLine& line, Refresh&& refresh) {
    const ScanStep step = stepScan(place, isSkipLine(line), isAbortLine(line));
    if (step.countsAbort) countAbort(totals, directionOf(line));
    if (!step.addsTransfer) return;
    addCompletedTransfer(totals, directionOf(line), completedTransferOf(line));
    refresh(static_cast<const TransferTotals&>(totals));
}

// The scan of the log from its start on one thread, block by block.
struct LogScan {
    LineSplit split = splitAtLogStart();
    ScanPlace place = ScanPlace::top;
};

// Scans the next block of the log; false once the data has ended, at a
// 1Ah: nothing after it is ever read.
template <class Refresh>
bool scanBlock(LogScan& scan, TransferTotals& totals, std::span<const char> block, Refresh&& refresh) {
    EveryLineEnd lineEnds;
    const auto take = [&](const LogLine& line) {
        scanLine(scan.place, totals, line, refresh);
        return true;
    };
    return splitBlock(scan.split, block, lineEnds, take) != SplitEnd::dataEnd;
}

// At the end of the file: the line it cuts off is scanned like any other.
template <class Refresh>
void scanFileEnd(LogScan& scan, TransferTotals& totals, Refresh&& refresh) {
    splitAtFileEnd(scan.split, [&](const LogLine& line) { scanLine(scan.place, totals, line, refresh); });
}

}  // namespace talwnd
