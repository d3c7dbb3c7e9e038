#pragma once
// The refreshes of a redirected stream, made on worker threads while the log
// is read: the run's thread queues them in batches, every worker makes the
// bytes of its batches with a summary of its own, and the batches are written
// in the order of their refreshes. A refresh is queued as its totals, or, for
// the many of a batch of records that the fold took at once, as the totals
// before them and the records, which the worker folds again one by one.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <thread>

#include "log/line_record.h"
#include "log/transfer_totals.h"
#include "report/screen_summary.h"
#include "speed/batch_ring.h"
#include "speed/chunk_scan.h"
#include "text/text_console.h"

namespace talwnd {

// A batch holds this many refreshes at most, and a run of records as long as
// the transfers of one of the scan's batches: their bytes fill some 40 KiB.
inline constexpr std::size_t refreshesPerBatch = 256;
static_assert(ChunkScanSizes{}.records <= refreshesPerBatch);
// Batches on their way to each worker and back at most. Small batches, many
// on their way, keep every worker busy through the run's thread's waits for
// the oldest one.
inline constexpr std::size_t batchesPerRefreshWorker = 6;
// Each worker's buffers, its batches' records and bytes, take some 250 KiB.
inline constexpr unsigned maxRefreshWorkers = 7;

// Without records, the refresh of `totals`; with them, `totals` are those
// before the first record, a completed transfer, and the refreshes are those
// of replayTransfers.
struct RefreshRun {
    TransferTotals totals;
    std::uint32_t firstRecord;
    std::uint32_t recordCount;
};

// A run has one refresh at least, and its records are its refreshes at most:
// refreshesPerBatch places of each are enough.
struct RefreshBatch {
    RefreshRun* runs = nullptr;     // in the refreshes' run block
    LineRecord* records = nullptr;  // in their record block
    std::size_t runCount = 0;
    std::size_t recordCount = 0;
    std::size_t refreshesAtMost = 0;
};

// Room for the bytes of refreshesPerBatch refreshes.
inline constexpr std::size_t bytesPerRefreshBatch = refreshesPerBatch * sizeof(ScreenSummary::stream);

struct RefreshBytes {
    char* bytes = nullptr;  // bytesPerRefreshBatch of them, in the refreshes' byte block
    std::size_t length = 0;
};

// The run's thread hands a worker batches of refreshes through one ring, and
// takes their bytes back through the other, in the same order: each ring has
// one producer and one consumer.
struct RefreshWorker {
    BatchRing<RefreshBatch, batchesPerRefreshWorker> refreshes;  // filled by the run's thread
    BatchRing<RefreshBytes, batchesPerRefreshWorker> bytes;      // filled by the worker
    ScreenSummary summary;                                       // the worker's own texts, used by it alone
    std::thread thread;
};

struct StreamRefreshes {
    std::unique_ptr<RefreshWorker[]> workers;
    std::size_t workerCount = 0;
    // Every batch's runs, records and bytes, each kind in one block.
    std::unique_ptr<RefreshRun[]> runBlock;
    std::unique_ptr<LineRecord[]> recordBlock;
    std::unique_ptr<char[]> byteBlock;
    // Batch b goes to worker b mod workerCount; batches are numbered in the
    // order of their refreshes.
    std::uint64_t batchesHandedOver = 0;
    std::uint64_t batchesWritten = 0;
    RefreshBatch* filling = nullptr;  // the batch being filled, if any
};

// Starts up to `workerCount` worker threads: refreshes.workerCount tells how
// many the system let start, perhaps none. Throws std::bad_alloc where their
// memory is refused, with the ones started counted.
void startStreamRefreshes(StreamRefreshes& refreshes, std::size_t workerCount);
// Queues a refresh with these totals.
void queueRefresh(TextConsole& console, StreamRefreshes& refreshes, const TransferTotals& totals);
// Queues the refreshes of replayTransfers from `before` over `transfers`, at
// most refreshesPerBatch records.
void queueTransferRefreshes(TextConsole& console, StreamRefreshes& refreshes, const TransferTotals& before,
                            std::span<const LineRecord> transfers);
// Writes every queued refresh.
void writeQueuedRefreshes(TextConsole& console, StreamRefreshes& refreshes);
// Stops and joins the workers, with refreshes still queued or not.
void stopStreamRefreshes(StreamRefreshes& refreshes);

}  // namespace talwnd
