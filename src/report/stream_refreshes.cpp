#include "report/stream_refreshes.h"

#include <string_view>
#include <system_error>

namespace talwnd {
namespace {

constexpr std::uint32_t stopMark = 0x8000'0000u;

void makeBatches(RefreshWorker& worker) {
    for (std::uint32_t made = 0;; ++made) {
        std::uint32_t handedOver = worker.handedOver.load(std::memory_order_acquire);
        while (handedOver == made) {
            worker.handedOver.wait(handedOver, std::memory_order_acquire);
            handedOver = worker.handedOver.load(std::memory_order_acquire);
        }
        if ((handedOver & stopMark) != 0) return;
        RefreshBatch& batch = worker.batches[made % 2];
        batch.bytes.clear();
        for (std::size_t i = 0; i < batch.count; ++i) {
            const std::string_view bytes = streamBytes(worker.summary, batch.totals[i]);
            batch.bytes.insert(batch.bytes.end(), bytes.begin(), bytes.end());
        }
        worker.made.store(made + 1, std::memory_order_release);
        worker.made.notify_one();
    }
}

RefreshWorker& workerOf(StreamRefreshes& refreshes, std::uint64_t batch) {
    return refreshes.workers[batch % refreshes.workerCount];
}

// The worker's own number of the batch.
std::uint32_t turnOf(const StreamRefreshes& refreshes, std::uint64_t batch) {
    return static_cast<std::uint32_t>(batch / refreshes.workerCount);
}

RefreshBatch& batchOf(StreamRefreshes& refreshes, std::uint64_t batch) {
    return workerOf(refreshes, batch).batches[turnOf(refreshes, batch) % 2];
}

void writeOldestBatch(TextConsole& console, StreamRefreshes& refreshes) {
    const std::uint64_t batch = refreshes.batchesWritten;
    RefreshWorker& worker = workerOf(refreshes, batch);
    const std::uint32_t turn = turnOf(refreshes, batch);
    for (std::uint32_t made; (made = worker.made.load(std::memory_order_acquire)) <= turn;)
        worker.made.wait(made, std::memory_order_acquire);
    const std::vector<char>& bytes = batchOf(refreshes, batch).bytes;
    writeText(console, {bytes.data(), bytes.size()});
    ++refreshes.batchesWritten;
}

void handOver(StreamRefreshes& refreshes) {
    const std::uint64_t batch = refreshes.batchesHandedOver;
    batchOf(refreshes, batch).count = refreshes.filling;
    RefreshWorker& worker = workerOf(refreshes, batch);
    worker.handedOver.store(turnOf(refreshes, batch) + 1, std::memory_order_release);
    worker.handedOver.notify_one();
    ++refreshes.batchesHandedOver;
    refreshes.filling = 0;
}

}  // namespace

void startStreamRefreshes(StreamRefreshes& refreshes, std::size_t workerCount) {
    refreshes.workers = std::make_unique<RefreshWorker[]>(workerCount);
    for (std::size_t i = 0; i < workerCount; ++i) {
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
    if (refreshes.filling == refreshesPerBatch) handOver(refreshes);
}

void writeQueuedRefreshes(TextConsole& console, StreamRefreshes& refreshes) {
    if (refreshes.filling != 0) handOver(refreshes);
    while (refreshes.batchesWritten < refreshes.batchesHandedOver) writeOldestBatch(console, refreshes);
}

void stopStreamRefreshes(StreamRefreshes& refreshes) {
    for (std::size_t i = 0; i < refreshes.workerCount; ++i) {
        RefreshWorker& worker = refreshes.workers[i];
        worker.handedOver.fetch_or(stopMark, std::memory_order_release);
        worker.handedOver.notify_one();
        worker.thread.join();
    }
    refreshes.workerCount = 0;
}

}  // namespace talwnd
