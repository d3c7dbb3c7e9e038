/*
 * Spreads the making of refresh bytes over worker threads, while the calling thread queues totals
 * and writes the finished bytes. Totals go from queueRefresh through a worker's totals ring to
 * makeBatches, and the bytes return through its other ring to writeOldestBatch. Batches are
 * written by the same numbering that dealt them out, so output keeps its order without sorting.
 * Queueing needs at least one started worker, and writeQueuedRefreshes has to precede
 * stopStreamRefreshes if queued refreshes are to be written.
 */
#include "report/stream_refreshes.h"

#include <string_view>
#include <system_error>

namespace talwnd {
namespace {

void makeBatches(RefreshWorker& worker) {
    try {
        for (;;) {
            awaitInSteps([&] { return batchWaiting(worker.totals); });
            const RefreshTotals& batch = batchToTake(worker.totals);
            awaitInSteps([&] { return placeFree(worker.bytes); });
            std::vector<char>& bytes = batchToFill(worker.bytes).bytes;
            bytes.clear();
            for (std::size_t i = 0; i < batch.count; ++i) {
                const std::string_view refresh = streamBytes(worker.summary, batch.totals[i]);
                // Copied at once, since the next streamBytes call ends the view's validity.
                bytes.insert(bytes.end(), refresh.begin(), refresh.end());
            }
            handOver(worker.bytes);
            // Given back only now: `batch` refers to the ring's own place, which the loop reads to
            // its end.
            giveBack(worker.totals);
        }
    } catch (const RingStopped&) {
    }
}

// With 3 workers, batches 0 to 5 go to workers 0, 1, 2, 0, 1, 2.
RefreshWorker& workerOf(StreamRefreshes& refreshes, std::uint64_t batch) {
    return refreshes.workers[batch % refreshes.workerCount];
}

void writeOldestBatch(TextConsole& console, StreamRefreshes& refreshes) {
    RefreshWorker& worker = workerOf(refreshes, refreshes.batchesWritten);
    const std::vector<char>& bytes = batchToTake(worker.bytes).bytes;
    writeText(console, {bytes.data(), bytes.size()});
    giveBack(worker.bytes);
    ++refreshes.batchesWritten;
}

void handOverBatch(StreamRefreshes& refreshes) {
    handOver(workerOf(refreshes, refreshes.batchesHandedOver).totals);
    ++refreshes.batchesHandedOver;
    refreshes.filling = nullptr;
}

}  // namespace

void startStreamRefreshes(StreamRefreshes& refreshes, std::size_t workerCount) {
    refreshes.workers = std::make_unique<RefreshWorker[]>(workerCount);
    for (std::size_t i = 0; i < workerCount; ++i) {
        // A worker's buffers are whole before it starts: it allocates nothing.
        for (RefreshBytes& batch : refreshes.workers[i].bytes.batches)
            batch.bytes.reserve(refreshesPerBatch * sizeof(ScreenSummary::stream));
        try {
            refreshes.workers[i].thread = std::thread(makeBatches, std::ref(refreshes.workers[i]));
        } catch (const std::system_error&) {
            return;  // the ones started do the work
        }
        // Counted only once its thread runs, so stopStreamRefreshes joins no thread that never
        // started.
        refreshes.workerCount = i + 1;
    }
}

void queueRefresh(TextConsole& console, StreamRefreshes& refreshes, const TransferTotals& totals) {
    if (refreshes.filling == nullptr) {
        // Two batches a worker at most are on their way: neither of a worker's
        // rings is then ever full while the other side waits for it.
        while (refreshes.batchesHandedOver - refreshes.batchesWritten >= 2 * refreshes.workerCount)
            writeOldestBatch(console, refreshes);
        // With 3 workers and 6 batches out, writing batch 0 relieves worker 0, the one batch 6
        // goes to.
        refreshes.filling = &batchToFill(workerOf(refreshes, refreshes.batchesHandedOver).totals);
        refreshes.filling->count = 0;
    }
    RefreshTotals& batch = *refreshes.filling;
    batch.totals[batch.count++] = totals;
    if (batch.count == refreshesPerBatch) handOverBatch(refreshes);
}

void writeQueuedRefreshes(TextConsole& console, StreamRefreshes& refreshes) {
    // A part-filled batch goes out as it is; its count tells the worker where to end.
    if (refreshes.filling != nullptr) handOverBatch(refreshes);
    while (refreshes.batchesWritten < refreshes.batchesHandedOver) writeOldestBatch(console, refreshes);
}

void stopStreamRefreshes(StreamRefreshes& refreshes) {
    for (std::size_t i = 0; i < refreshes.workerCount; ++i) {
        // Both rings are stopped before the join, as the worker may be waiting on either.
        stopRing(refreshes.workers[i].totals);
        stopRing(refreshes.workers[i].bytes);
        refreshes.workers[i].thread.join();
    }
    refreshes.workerCount = 0;
}

}  // namespace talwnd
