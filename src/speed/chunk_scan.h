#pragma once
// The scan of a plain-file log on several threads. Workers take the log's
// chunks in turn (chunk c goes to worker c mod the worker count), split each
// into its lines (chunk_split.h), take the fields of every line that is
// neither a skip line nor an abort line, since each such line is added as a
// completed transfer exactly once wherever it stands, and hand over one
// record per line (log/line_record.h) through a ring of their own. The run's
// thread folds the records, chunk by chunk in the log's order, through the
// scan's rule (stepScan) into the totals and refreshes after every completed
// transfer, as the scan on one thread does; a failure comes at the same
// point of the sequence. Where the display allows, the fold takes what lies
// between a batch's first and last transfer at once, from the worker's sums
// and counts: after a completed transfer the scan's place is always the
// same, so a worker can follow it from there (scan_places.h), and so can
// another thread that makes the refreshes in between again
// (replayTransfers). Memory stays what is set up at start, however long the
// log or its lines. A scan that a follow reads on from hands over where the
// data ends, the line cut off left in the split (log/log_tail.h).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <thread>

#include "base/failure.h"
#include "log/line_record.h"
#include "log/log_file.h"
#include "log/log_scanner.h"
#include "log/log_tail.h"
#include "log/transfer_totals.h"
#include "speed/batch_ring.h"
#include "speed/record_bounds.h"

namespace talwnd {

struct RecordBatch {
    LineRecord* records = nullptr;  // ChunkScanSizes::records places, in the scan's record block
    std::size_t count = 0;
    bool chunkEnd = false;  // the last batch of its chunk
    bool dataEnd = false;   // no line follows these records; the chunk ends too
    // With dataEnd: the scan fails, at the last record where that is marked
    // failed, else when the next line is read.
    std::optional<Failure> failure;
    RecordBounds bounds;  // of the records' completed transfers and aborts
    // The places of the first and the last completed transfer, where there
    // is one, and what the records after the first up to the last add apart
    // from their transfers: the aborts they count, and what they add by
    // themselves. After a completed transfer the scan's place is known, so
    // the worker counts the aborts as the fold would.
    std::size_t firstTransfer = 0;
    std::size_t lastTransfer = 0;
    std::uint32_t uploadAbortsBetween = 0;
    std::uint32_t downloadAbortsBetween = 0;
    [[no_unique_address]] LineAdditions lineAdditionsBetween;
    // The places of the completed transfers of each direction, in order
    // (bounds.uploads.transfers and bounds.downloads.transfers of them), in
    // the scan's place block.
    std::uint16_t* uploadPlaces = nullptr;
    std::uint16_t* downloadPlaces = nullptr;
    // With dataEnd, in a scan that hands over: the split where the data
    // ends, at a 1Ah or the file's end, and the offset of that end. Last,
    // apart from what the fold reads of every batch.
    LineSplit rest;
    std::uint64_t restOffset = 0;
};

// Batches a worker's ring holds: one is filled while the fold takes the
// others, and the rest keep the worker busy through the fold's turn on the
// other workers' chunks (a chunk's lines fit in about twenty batches).
inline constexpr std::size_t batchesPerWorker = 48;

struct ChunkWorker {
    BatchRing<RecordBatch, batchesPerWorker> batches;
    std::unique_ptr<char[]> block;
    std::thread thread;
};

struct ChunkScanSizes {
    std::size_t chunk = std::size_t{1} << 18;  // bytes of the log per chunk
    std::size_t block = std::size_t{1} << 15;  // bytes per read
    // Records per batch, at most 65,536. Small, so that its bounds are
    // narrow: on a terminal most batches then change no figure's length and
    // fold into one refresh.
    std::size_t records = 256;
};

// With these sizes, all the workers' buffers together stay below 3 MiB
// (about 370 KiB a worker: its batches' records and transfer places, and
// one read block).
inline constexpr std::size_t maxChunkWorkers = 8;

// Where the data ends, the line cut off is a line as in every scan, or is
// left in the split for the reader that goes on from there.
enum class ChunkScanEnd : std::uint8_t { countsLineCutOff, handsOver };

struct ChunkScan {
    LogFile log;
    ChunkScanSizes sizes;
    ChunkScanEnd end = ChunkScanEnd::countsLineCutOff;
    std::uint64_t chunkCount = 0;  // of the file's size at start; the last chunk reads on to the end
    std::unique_ptr<ChunkWorker[]> workers;
    std::size_t workerCount = 0;
    // Every batch's records and transfer places, each kind in one block.
    std::unique_ptr<LineRecord[]> recordBlock;
    std::unique_ptr<std::uint16_t[]> placeBlock;
    // Chunks from this offset on are not needed: the data ends, or the scan
    // fails, before any line of theirs.
    std::atomic<std::uint64_t> neededBelow{UINT64_MAX};
};

// Starts up to `workerCount` workers (at most maxChunkWorkers, at least one)
// on the plain-file log, whose own file position stays untouched; false,
// with nothing started, where the system refuses a thread or the memory.
bool startChunkScan(ChunkScan& scan, LogFile log, std::size_t workerCount, ChunkScanSizes sizes = {},
                    ChunkScanEnd end = ChunkScanEnd::countsLineCutOff);
// Stops the workers wherever they are and joins them.
void stopChunkScan(ChunkScan& scan);

// The fold's place in the records.
struct RecordReader {
    ChunkScan& scan;
    std::uint64_t chunk = 0;
    RecordBatch* batch = nullptr;
};

// Takes the next batch with records in it; false at the end of the data, a
// failure of the scan thrown in its place.
bool takeRecordBatch(RecordReader& reader);

// The completed transfer of a record, or the failure of taking its fields.
inline CompletedTransfer completedTransferOf(const RecordBatch& batch, const LineRecord& record) {
    if ((record.marks & failedMark) != 0) throw *batch.failure;
    return transferOf(record);
}

// Folds a batch that cannot fail from its first completed transfer on, as
// far as its last: what the records after the first add by themselves, the
// aborts counted after the first, then all the transfers, the uploads in
// order and then the downloads. These change totals apart from one another,
// the two directions' totals are apart, and the total bytes are made anew
// from theirs with each transfer, so the totals are those of folding the
// records one by one in the log's order; but no branch has to guess the
// kind and direction of each.
void foldBatchTransfers(TransferTotals& totals, const RecordBatch& batch);

// Folds the records of a batch from its first completed transfer to its
// last (`transfers`) into `totals`, the totals before the first, one by one
// as the scan does, calling `refresh` with the totals after each transfer.
// What the first adds by itself, and its abort where it is counted as one,
// are in `totals` already; after it the scan stands at the top. For a batch that cannot fail, which
// foldBatchTransfers folded, this gives every refresh that the fold passed
// over: on another thread, from the same records, the same additions in
// the same order.
template <class Refresh>
void replayTransfers(TransferTotals& totals, std::span<const LineRecord> transfers, Refresh&& refresh) {
    const auto add = [&](const LineRecord& record) {
        addCompletedTransfer(totals, directionOf(record), transferOf(record));
        refresh(static_cast<const TransferTotals&>(totals));
    };
    add(transfers.front());
    ScanPlace place = ScanPlace::top;
    for (const LineRecord& record : transfers.subspan(1)) stepLine(place, totals, record, add);
}

// Folds the records into `totals`, which start at zero, calling `refresh`
// with the totals after every completed transfer; a failure of the scan is
// thrown after the refreshes before it. `beforeBatch` is called with the
// totals and the bounds of each batch of records before its first record;
// where it says that the batch may be folded at once, and the batch cannot
// fail, what lies between its first and its last transfer is folded at once,
// and `refreshFolded` is called in place of its refreshes with the totals
// before the first transfer, the records from the first to the last
// transfer, and the totals after the last. Gives where the scan ended: for
// a scan that hands over, the place that a LogTail reads on from.
template <class Refresh, class BeforeBatch, class RefreshFolded>
LogTail foldChunkScan(ChunkScan& scan, TransferTotals& totals, Refresh&& refresh, BeforeBatch&& beforeBatch,
                      RefreshFolded&& refreshFolded) {
    RecordReader reader{scan};
    ScanPlace place = ScanPlace::top;
    while (takeRecordBatch(reader)) {
        const RecordBatch& batch = *reader.batch;
        // Every refresh before a failure is made, so a batch that may fail
        // is never folded at once.
        const bool foldsAtOnce = beforeBatch(static_cast<const TransferTotals&>(totals), batch.bounds) &&
                                 !batch.failure && foldsWithoutOverflow(totals, batch.bounds);
        for (std::size_t next = 0; next < batch.count; ++next) {
            stepLine(place, totals, batch.records[next], [&](const LineRecord& record) {
                if (foldsAtOnce) {
                    // The first transfer; after the last the scan stands at
                    // the top, as after this one, and goes on from the record
                    // after it.
                    const TransferTotals before = totals;
                    foldBatchTransfers(totals, batch);
                    refreshFolded(before, std::span(&record, batch.lastTransfer - next + 1),
                                  static_cast<const TransferTotals&>(totals));
                    next = batch.lastTransfer;
                    return;
                }
                addCompletedTransfer(totals, directionOf(record), completedTransferOf(batch, record));
                refresh(static_cast<const TransferTotals&>(totals));
            });
        }
    }
    if (reader.batch == nullptr) return {.split = splitAtLogStart(), .place = place, .offset = 0};
    return {.split = reader.batch->rest, .place = place, .offset = reader.batch->restOffset};
}

}  // namespace talwnd
