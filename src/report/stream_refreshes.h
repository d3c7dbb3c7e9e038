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

struct RefreshBatch {
    std::array<TransferTotals, refreshesPerBatch> totals;
    std::size_t count = 0;
    std::vector<char> bytes;  // made by the worker; keeps its capacity
};

// A worker takes its batches in turn from a ring of two, so that one is
// filled while the other is made; a batch given back has its bytes.
struct RefreshWorker {
    BatchRing<RefreshBatch, 2> batches;
    ScreenSummary summary;  // the worker's own texts, used by it alone
    std::thread thread;
};

struct StreamRefreshes {
    std::unique_ptr<RefreshWorker[]> workers;
    std::size_t workerCount = 0;
    // Batch b goes to worker b mod workerCount; batches are numbered in the
    // order of their refreshes.
    std::uint64_t batchesHandedOver = 0;
    std::uint64_t batchesWritten = 0;
    std::size_t filling = 0;  // refreshes in the batch being filled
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
