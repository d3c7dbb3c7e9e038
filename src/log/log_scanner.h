#pragma once
// The scan of the transfer log: a small state machine over the current line
// that counts aborts and adds completed transfers, refreshing the summary
// after each one.

#include <cstdint>

#include "log/log_reader.h"
#include "log/transfer_totals.h"

namespace talwnd {

// A line starting with "D" or "C" is passed over.
bool isSkipLine(const LogLine& line);
// " 0" in positions 9–10 marks an aborted transfer.
bool isAbortLine(const LogLine& line);
// "S" or "s" in position 12 is an upload; anything else, or nothing, a download.
Direction directionOf(const LogLine& line);
// The byte count, seconds, minutes and rate of a completed transfer, taken in
// this order; a field that cannot be taken ends the run.
CompletedTransfer completedTransferOf(const LogLine& line);

// Reads the log to its end, handing on each abort with its direction and
// each completed transfer with its direction and line, in the log's order.
// The loop is the rule and is meant as it reads: after an abort line and two
// skip lines, the line that follows is counted as an abort of its own
// direction, whatever it holds, and a transfer line there is then added as a
// completed transfer too.
// The lines may also come as the records of a scan on several threads
// (chunk_scan.h), read and told apart by functions of the same names.
template <class Line, class Reader, class Abort, class Transfer>
void scanLogLines(Reader& reader, Abort&& abort, Transfer&& transfer) {
    Line line;
    for (;;) {
        if (!readLine(reader, line)) return;
        while (isSkipLine(line))
            if (!readLine(reader, line)) return;
        while (isAbortLine(line) || isSkipLine(line)) {
            if (isSkipLine(line) && !readLine(reader, line)) return;
            abort(directionOf(line));
            if (isAbortLine(line) && !readLine(reader, line)) return;
            if (isSkipLine(line) && !readLine(reader, line)) return;
        }
        transfer(directionOf(line), static_cast<const Line&>(line));
    }
}

// The same rule for a scan that meets its lines one at a time: where the
// loop above stands before the next line.
enum class ScanPlace : std::uint8_t {
    top,            // skip lines are passed over
    afterAbort,     // after an abort line was counted
    afterAbortSkip, // after that, a skip line
    countsNext,     // after that, another skip line: the next line is counted, whatever it holds
};

struct ScanStep {
    bool countsAbort;  // the line is counted as an abort of its direction
    bool transfer;     // and added as a completed transfer
};

inline ScanStep stepScan(ScanPlace& place, bool skipLine, bool abortLine) {
    const bool counted = place == ScanPlace::countsNext;
    if (abortLine && !(skipLine && !counted)) {
        place = ScanPlace::afterAbort;
        return {true, false};
    }
    if (skipLine) {
        place = counted || place == ScanPlace::afterAbort ? ScanPlace::afterAbortSkip
                : place == ScanPlace::afterAbortSkip     ? ScanPlace::countsNext
                                                         : ScanPlace::top;
        return {counted, false};
    }
    place = ScanPlace::top;
    return {counted, true};
}

// Reads the log to its end. `refresh` is called with the totals after every
// completed transfer.
template <class Refresh>
void scanLog(LogReader& reader, TransferTotals& totals, Refresh&& refresh) {
    scanLogLines<LogLine>(
        reader, [&](Direction direction) { countAbort(totals, direction); },
        [&](Direction direction, const LogLine& line) {
            addCompletedTransfer(totals, direction, completedTransferOf(line));
            refresh(static_cast<const TransferTotals&>(totals));
        });
}

}  // namespace talwnd
