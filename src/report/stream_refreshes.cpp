#include "report/stream_refreshes.h"

#include <string_view>
#include <system_error>

namespace talwnd {
namespace {

void makeBatches(RefreshWorker& worker) {
    try {
        for (;;) {
            RefreshBatch& batch = batchToTake(worker.batches);
            batch.bytes.clear();
            for (std::size_t i = 0; i < batch.count; ++i) {
                const std::string_view bytes = streamBytes(worker.summary, batch.totals[i]);
                batch.bytes.insert(batch.bytes.end(), bytes.begin(), bytes.end());
            }
            giveBack(worker.batches);
        }
    } catch (const RingStopped&) {
    }
}

RefreshWorker& workerOf(StreamRefreshes& refreshes, std::uint64_t batch) {
    return refreshes.workers[batch % refreshes.workerCount];
}

// The worker's own number of the batch.
std::uint64_t turnOf(const StreamRefreshes& refreshes, std::uint64_t batch) { return batch / refreshes.workerCount; }

RefreshBatch& batchOf(StreamRefreshes& refreshes, std::uint64_t batch) {
    RefreshWorker& worker = workerOf(refreshes, batch);
    return worker.batches.batches[turnOf(refreshes, batch) % worker.batches.batches.size()];
}

void writeOldestBatch(TextConsole& console, StreamRefreshes& refreshes) {
    const std::uint64_t batch = refreshes.batchesWritten;
    awaitGivenBack(workerOf(refreshes, batch).batches, turnOf(refreshes, batch) + 1);
    const std::vector<char>& bytes = batchOf(refreshes, batch).bytes;
    writeText(console, {bytes.data(), bytes.size()});
    ++refreshes.batchesWritten;
}

void handOverBatch(StreamRefreshes& refreshes) {
    const std::uint64_t batch = refreshes.batchesHandedOver;
    batchOf(refreshes, batch).count = refreshes.filling;
    handOver(workerOf(refreshes, batch).batches);
    ++refreshes.batchesHandedOver;
    refreshes.filling = 0;
}

}  // namespace

void startStreamRefreshes(StreamRefreshes& refreshes, std::size_t workerCount) {
    refreshes.workers = std::make_unique<RefreshWorker[]>(workerCount);
    for (std::size_t i = 0; i < workerCount; ++i) {
        // A worker's buffers are whole before it starts: it allocates nothing.
        for (RefreshBatch& batch : refreshes.workers[i].batches.batches)
            batch.bytes.reserve(refreshesPerBatch * sizeof(ScreenSummary::stream));
        try {
            refreshes.workers[i].thread = std::thread(makeBatches, std::ref(refreshes.workers[i]));
        } catch (const std::system_error&) {
            return;  // the ones started do the work
        }
        refreshes.workerCount = i + 1;
    }
}

void queueRefresh(TextConsole& console, StreamRefreshes& refreshes, const TransferTotals& totals) {
    const std::uint64_t batch = refreshes.batchesHandedOver;
    // The batch to fill held the refreshes two turns of its worker ago.
    if (refreshes.filling == 0)
        while (refreshes.batchesWritten + 2 * refreshes.workerCount <= batch) writeOldestBatch(console, refreshes);
    batchOf(refreshes, batch).totals[refreshes.filling++] = totals;
    if (refreshes.filling == refreshesPerBatch) handOverBatch(refreshes);
}

void writeQueuedRefreshes(TextConsole& console, StreamRefreshes& refreshes) {
    if (refreshes.filling != 0) handOverBatch(refreshes);
    while (refreshes.batchesWritten < refreshes.batchesHandedOver) writeOldestBatch(console, refreshes);
}

void stopStreamRefreshes(StreamRefreshes& refreshes) {
    for (std::size_t i = 0; i < refreshes.workerCount; ++i) {
        stopRing(refreshes.workers[i].batches);
        refreshes.workers[i].thread.join();
    }
    refreshes.workerCount = 0;
}

}  // namespace talwnd
