#pragma once
// The scan of a log that grows, read on from where it stopped. A read goes
// to the end of what the log holds now and keeps the split's and the scan's
// place: a line counts once its line end has arrived, and the line that the
// end cuts off waits for the rest of its bytes. A 1Ah ends the data as in
// every scan; the next read begins at its byte, so a writer that has
// written over it has the scan go on from there, as a scan over the new
// bytes would. Where the reading ends for good, the line cut off counts, as
// the last line of every scan does.

#include <cstdint>
#include <optional>
#include <span>

#include "log/line_split.h"
#include "log/log_scanner.h"
#include "log/transfer_totals.h"

namespace talwnd {

struct LogTail {
    LineSplit split = splitAtLogStart();
    ScanPlace place = ScanPlace::top;
    std::uint64_t offset = 0;  // of the first byte not yet split: the bytes before it are scanned
};

enum class TailEnd : std::uint8_t {
    fileEnd,        // a read gave no byte: the end of the file, as far as it is written
    endMark,        // the byte at tail.offset is a 1Ah
    nothingAtHand,  // a read would have to wait for its bytes (a pipe)
};

// Reads with `read(buffer, offset)`, which gives the count of bytes read
// into `buffer` from `offset` on (0 at the end of the file) or nothing
// where it would have to wait, and scans them into `totals`, calling
// `refresh` after every completed transfer, until the end of the file, a
// 1Ah or a read that would wait. `between()` is called after each block.
template <class Read, class Refresh, class Between>
TailEnd readTail(LogTail& tail, TransferTotals& totals, std::span<char> buffer, Read&& read, Refresh&& refresh,
                 Between&& between) {
    EveryLineEnd lineEnds;
    for (;;) {
        const std::optional<std::size_t> count = read(buffer, tail.offset);
        if (!count) return TailEnd::nothingAtHand;
        if (*count == 0) return TailEnd::fileEnd;
        // The data stops before a 1Ah, with the line it cuts off kept in
        // the split.
        const DataInBlock inBlock = dataIn(buffer.first(*count));
        splitBlock(tail.split, inBlock.data, lineEnds, [&](const LogLine& line) {
            scanLine(tail.place, totals, line, refresh);
            return true;
        });
        tail.offset += inBlock.data.size();
        if (inBlock.endsAtMark) return TailEnd::endMark;
        between();
    }
}

// The end of the reading: the line cut off, if one has begun, counts.
template <class Refresh>
void endTail(LogTail& tail, TransferTotals& totals, Refresh&& refresh) {
    splitAtFileEnd(tail.split, [&](const LogLine& line) { scanLine(tail.place, totals, line, refresh); });
}

}  // namespace talwnd
