#pragma once
// The refreshes of a redirected stream, made on worker threads while the log
// is read: each refresh's totals are queued in batches, every worker makes
// the bytes of its batches with a summary of its own, and the batches are
// written in the order of their refreshes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "base/batch_ring.h"
#include "log/transfer_totals.h"
#include "report/screen_summary.h"
#include "text/text_console.h"

namespace talwnd {

inline constexpr std::size_t refreshesPerBatch = 512;

struct RefreshTotals {
    std::array<TransferTotals, refreshesPerBatch> totals;
    std::size_t count = 0;
};

struct RefreshBytes {
    std::vector<char> bytes;  // keeps its capacity
};

// The run's thread hands a worker batches of totals through one ring, and
// takes their bytes back through the other, in the same order: each ring has
// one producer and one consumer.
struct RefreshWorker {
    BatchRing<RefreshTotals, 2> totals;  // filled by the run's thread
    BatchRing<RefreshBytes, 2> bytes;    // filled by the worker
    ScreenSummary summary;               // the worker's own texts, used by it alone
    std::thread thread;
};

struct StreamRefreshes {
    std::unique_ptr<RefreshWorker[]> workers;
    std::size_t workerCount = 0;
    // Batch b goes to worker b mod workerCount; batches are numbered in the
    // order of their refreshes.
    std::uint64_t batchesHandedOver = 0;
    std::uint64_t batchesWritten = 0;
    RefreshTotals* filling = nullptr;  // the batch being filled, if any
};

// Starts up to `workerCount` worker threads: refreshes.workerCount tells how
// many the system let start, perhaps none. Throws std::bad_alloc where their
// memory is refused, with the ones started counted.
void startStreamRefreshes(StreamRefreshes& refreshes, std::size_t workerCount);
// Queues a refresh with these totals.
void queueRefresh(TextConsole& console, StreamRefreshes& refreshes, const TransferTotals& totals);
// Writes every queued refresh.
void writeQueuedRefreshes(TextConsole& console, StreamRefreshes& refreshes);
// Stops and joins the workers, with refreshes still queued or not.
void stopStreamRefreshes(StreamRefreshes& refreshes);

}  // namespace talwnd
