#pragma once
// The scan of a plain-file log on several threads. Workers take the log's
// chunks in turn (chunk c goes to worker c mod the worker count), split each
// into its lines (chunk_split.h), take the fields of every line that is
// neither a skip line nor an abort line, since each such line is added as a
// completed transfer exactly once wherever it stands, and hand over one
// compact record per line through a ring of their own. The run's thread
// folds the records, chunk by chunk in the log's order, through the scan's
// own state machine (scanLogLines) into the totals and refreshes after every
// completed transfer, as the scan on one thread does; a failure comes at the
// same point of the sequence. Where the display allows, the fold takes what
// lies between a batch's first and last transfer at once, from the worker's
// sums and counts: after a completed transfer the scan's place is always the
// same, so a worker can follow it from there (stepScan), and so can another
// thread that makes the refreshes in between again (replayTransfers). Memory
// stays what is set up at start, however long the log or its lines.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <thread>

#include "speed/batch_ring.h"
#include "base/failure.h"
#include "log/log_file.h"
#include "log/log_scanner.h"
#include "speed/record_bounds.h"
#include "log/transfer_totals.h"

namespace talwnd {

// One line of the log: how the scan tells it apart, and for a line that is
// neither a skip nor an abort line the fields of its completed transfer, or
// the mark that taking them failed.
struct LineRecord {
    std::int32_t bytes;
    float minutes;
    float seconds;
    std::uint8_t marks;
    double rate;
};

inline constexpr std::uint8_t skipLineMark = 1;
inline constexpr std::uint8_t abortLineMark = 2;
inline constexpr std::uint8_t uploadMark = 4;
inline constexpr std::uint8_t failedMark = 8;

inline bool isSkipLine(const LineRecord& record) { return (record.marks & skipLineMark) != 0; }
inline bool isAbortLine(const LineRecord& record) { return (record.marks & abortLineMark) != 0; }
inline Direction directionOf(const LineRecord& record) {
    return (record.marks & uploadMark) != 0 ? Direction::upload : Direction::download;
}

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
    // is one, and the aborts counted on the records after the first up to
    // the last. After a completed transfer the scan's place is known, so the
    // worker counts these as the fold would.
    std::size_t firstTransfer = 0;
    std::size_t lastTransfer = 0;
    std::uint32_t uploadAbortsBetween = 0;
    std::uint32_t downloadAbortsBetween = 0;
    // The places of the completed transfers of each direction, in order
    // (bounds.uploads.transfers and bounds.downloads.transfers of them), in
    // the scan's place block.
    std::uint16_t* uploadPlaces = nullptr;
    std::uint16_t* downloadPlaces = nullptr;
};

// A batch is small, so that its bounds are narrow: on a terminal, most
// batches of 256 records change no figure's length and fold into one
// refresh, where few of 4,096 did (1 GiB on tmux: 1.22 s against 1.72 s).
// Handing one over costs the fold some 100 ns, under half a nanosecond a
// record. One batch is filled while the fold takes the others; a chunk's
// lines (about 5,000 in a log of transfers) fit in twenty, and the rest keep
// a worker busy through the fold's turn on the other workers' chunks.
inline constexpr std::size_t batchesPerWorker = 48;

struct ChunkWorker {
    BatchRing<RecordBatch, batchesPerWorker> batches;
    std::unique_ptr<char[]> block;
    std::thread thread;
};

struct ChunkScanSizes {
    std::size_t chunk = std::size_t{1} << 18;  // bytes of the log per chunk
    std::size_t block = std::size_t{1} << 15;  // bytes per read
    std::size_t records = 256;                 // per batch, at most 65,536
};

// With these sizes, all the workers' buffers together stay below 3 MiB
// (about 370 KiB a worker: its batches' records and transfer places, and
// one read block).
inline constexpr std::size_t maxChunkWorkers = 8;

struct ChunkScan {
    LogFile log;
    ChunkScanSizes sizes;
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
bool startChunkScan(ChunkScan& scan, LogFile log, std::size_t workerCount, ChunkScanSizes sizes = {});
// Stops the workers wherever they are and joins them.
void stopChunkScan(ChunkScan& scan);

// The fold's place in the records.
struct RecordReader {
    ChunkScan& scan;
    std::uint64_t chunk = 0;
    RecordBatch* batch = nullptr;
    std::size_t next = 0;
    // The batch's refreshes are folded into the one after its last transfer.
    bool batchQuiet = false;
};

// Takes the next batch with records in it; false at the end of the data, a
// read failure thrown in its place.
bool takeRecordBatch(RecordReader& reader);

// The records as the fold reads them, with `beforeBatch` called with the
// totals and the bounds of each batch before its first record.
template <class BeforeBatch>
struct FoldedRecords {
    RecordReader reader;
    const TransferTotals& totals;
    BeforeBatch& beforeBatch;
};

// The next record; false when the log holds no further line.
template <class BeforeBatch>
bool readLine(FoldedRecords<BeforeBatch>& records, LineRecord& record) {
    RecordReader& reader = records.reader;
    if (reader.batch == nullptr || reader.next == reader.batch->count) {
        if (!takeRecordBatch(reader)) return false;
        const RecordBatch& batch = *reader.batch;
        const bool quiet = records.beforeBatch(records.totals, static_cast<const RecordBounds&>(batch.bounds));
        // Every refresh before a failure is made, so a batch that may fail
        // is never folded.
        reader.batchQuiet = quiet && !batch.failure && foldsWithoutOverflow(records.totals, batch.bounds);
    }
    record = reader.batch->records[reader.next++];
    return true;
}

// The completed transfer of a record, or the failure of taking its fields.
inline CompletedTransfer completedTransferOf(const RecordReader& reader, const LineRecord& record) {
    if ((record.marks & failedMark) != 0) throw *reader.batch->failure;
    return {record.bytes, record.minutes, record.seconds, record.rate};
}

// Folds a batch that cannot fail from its first completed transfer on, as
// far as its last: the aborts counted after the first, then all the
// transfers, the uploads in order and then the downloads. Aborts do not
// depend on transfers, the two directions' totals are apart, and the total
// bytes are made anew from theirs with each transfer, so the totals are
// those of folding the records one by one in the log's order; but no branch
// has to guess the kind and direction of each.
void foldBatchTransfers(TransferTotals& totals, const RecordBatch& batch);

// Folds the records of a batch from its first completed transfer to its
// last (`transfers`) into `totals`, the totals before the first, one by one
// as the scan does, calling `refresh` with the totals after each transfer.
// The first's abort, where it is counted as one, is in `totals` already;
// after it the scan's place is the one after a completed transfer. For a
// batch that cannot fail, which foldBatchTransfers folded, this gives every
// refresh that the fold passed over: on another thread, from the same
// records, the same additions in the same order.
template <class Refresh>
void replayTransfers(TransferTotals& totals, std::span<const LineRecord> transfers, Refresh&& refresh) {
    const auto add = [&](const LineRecord& record) {
        addCompletedTransfer(totals, directionOf(record), {record.bytes, record.minutes, record.seconds, record.rate});
        refresh(static_cast<const TransferTotals&>(totals));
    };
    add(transfers.front());
    ScanPlace place = ScanPlace::top;
    for (const LineRecord& record : transfers.subspan(1)) {
        const ScanStep step = stepScan(place, isSkipLine(record), isAbortLine(record));
        if (step.countsAbort) countAbort(totals, directionOf(record));
        if (step.transfer) add(record);
    }
}

// Folds the records into `totals`, which start at zero, calling `refresh`
// with the totals after every completed transfer; a failure of the scan is
// thrown after the refreshes before it. `beforeBatch` is called with the
// totals and the bounds of each batch of records before its first record;
// where it says that the batch is quiet, what lies between its first and its
// last transfer is folded at once, and `refreshFolded` is called in place of
// its refreshes with the totals before the first transfer, the records from
// the first to the last transfer, and the totals after the last.
template <class Refresh, class BeforeBatch, class RefreshFolded>
void foldChunkScan(ChunkScan& scan, TransferTotals& totals, Refresh&& refresh, BeforeBatch&& beforeBatch,
                   RefreshFolded&& refreshFolded) {
    FoldedRecords<BeforeBatch> records{{scan}, totals, beforeBatch};
    RecordReader& reader = records.reader;
    scanLogLines<LineRecord>(
        records, [&](Direction direction) { countAbort(totals, direction); },
        [&](Direction direction, const LineRecord& record) {
            if (!reader.batchQuiet) {
                addCompletedTransfer(totals, direction, completedTransferOf(reader, record));
                refresh(static_cast<const TransferTotals&>(totals));
            } else if (reader.next - 1 == reader.batch->firstTransfer) {
                // The scan's place after the last transfer is the one after
                // this, so the scan goes on from the record after it.
                const RecordBatch& batch = *reader.batch;
                const TransferTotals before = totals;
                foldBatchTransfers(totals, batch);
                const std::span<const LineRecord> transfers(&batch.records[batch.firstTransfer],
                                                            batch.lastTransfer - batch.firstTransfer + 1);
                refreshFolded(before, transfers, static_cast<const TransferTotals&>(totals));
                reader.next = batch.lastTransfer + 1;
            }
        });
}

}  // namespace talwnd
