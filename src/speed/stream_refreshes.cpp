#include "speed/stream_refreshes.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <system_error>
#include <thread>

#include "report/stream_figures.h"

namespace talwnd {
namespace {

// The worker's fold again of a run's records makes the additions the run's
// thread made, in the same order; they could not fail there, so they cannot
// here.
void makeBatches(RefreshWorker& worker) {
    try {
        for (;;) {
            awaitInSteps([&] { return batchWaiting(worker.refreshes); });
            const RefreshBatch& batch = batchToTake(worker.refreshes);
            awaitInSteps([&] { return placeFree(worker.bytes); });
            RefreshBytes& bytes = batchToFill(worker.bytes);
            bytes.length = 0;
            const auto append = [&](const TransferTotals& totals) {
                const std::string_view refresh = streamBytes(worker.summary, totals);
                std::memcpy(bytes.bytes + bytes.length, refresh.data(), refresh.size());
                bytes.length += refresh.size();
            };
            for (std::size_t i = 0; i < batch.runCount; ++i) {
                const RefreshRun& run = batch.runs[i];
                if (run.recordCount == 0) {
                    append(run.totals);
                    continue;
                }
                TransferTotals totals = run.totals;
                replayTransfers(totals, {&batch.records[run.firstRecord], run.recordCount}, append);
            }
            handOver(worker.bytes);
            giveBack(worker.refreshes);
        }
    } catch (const RingStopped&) {
    }
}

RefreshWorker& workerOf(StreamRefreshes& refreshes, std::uint64_t batch) {
    return refreshes.workers[batch % refreshes.workerCount];
}

// Waits for the oldest batch on its way to be made and writes its bytes. Its
// worker is nearly done with it as a rule, so the wait yields the processor
// for a while before it sleeps: waking up from a sleep would take longer.
void writeOldestBatch(TextConsole& console, StreamRefreshes& refreshes) {
    RefreshWorker& worker = workerOf(refreshes, refreshes.batchesWritten);
    for (int i = 0; i < 2000 && !batchWaiting(worker.bytes); ++i) std::this_thread::yield();
    const RefreshBytes& bytes = batchToTake(worker.bytes);
    writeText(console, {bytes.bytes, bytes.length});
    giveBack(worker.bytes);
    ++refreshes.batchesWritten;
}

void handOverBatch(StreamRefreshes& refreshes) {
    handOver(workerOf(refreshes, refreshes.batchesHandedOver).refreshes);
    ++refreshes.batchesHandedOver;
    refreshes.filling = nullptr;
}

// The run to fill next, with `records` records: in the batch being filled
// where its refreshes fit there.
RefreshRun& nextRun(TextConsole& console, StreamRefreshes& refreshes, std::size_t records) {
    const std::size_t refreshesAtMost = std::max<std::size_t>(records, 1);
    if (refreshes.filling != nullptr && refreshes.filling->refreshesAtMost + refreshesAtMost > refreshesPerBatch)
        handOverBatch(refreshes);
    if (refreshes.filling == nullptr) {
        // With as many batches a worker on their way as its rings hold,
        // neither ring is ever full while the other side waits for it.
        while (refreshes.batchesHandedOver - refreshes.batchesWritten >= batchesPerRefreshWorker * refreshes.workerCount)
            writeOldestBatch(console, refreshes);
        refreshes.filling = &batchToFill(workerOf(refreshes, refreshes.batchesHandedOver).refreshes);
        refreshes.filling->runCount = 0;
        refreshes.filling->recordCount = 0;
        refreshes.filling->refreshesAtMost = 0;
    }
    RefreshBatch& batch = *refreshes.filling;
    RefreshRun& run = batch.runs[batch.runCount++];
    run.firstRecord = static_cast<std::uint32_t>(batch.recordCount);
    run.recordCount = static_cast<std::uint32_t>(records);
    batch.recordCount += records;
    batch.refreshesAtMost += refreshesAtMost;
    return run;
}

}  // namespace

void startStreamRefreshes(StreamRefreshes& refreshes, std::size_t workerCount) {
    refreshes.workers = std::make_unique<RefreshWorker[]>(workerCount);
    // A worker's buffers are whole before it starts: it allocates nothing.
    // Each kind is one block with one allocation header, as a header on
    // every batch would touch pages that a small log's batches never reach.
    const std::size_t batchCount = workerCount * batchesPerRefreshWorker;
    refreshes.runBlock = std::make_unique_for_overwrite<RefreshRun[]>(batchCount * refreshesPerBatch);
    refreshes.recordBlock = std::make_unique_for_overwrite<LineRecord[]>(batchCount * refreshesPerBatch);
    refreshes.byteBlock = std::make_unique_for_overwrite<char[]>(batchCount * bytesPerRefreshBatch);
    for (std::size_t i = 0; i < workerCount; ++i) {
        RefreshWorker& worker = refreshes.workers[i];
        for (std::size_t j = 0; j < batchesPerRefreshWorker; ++j) {
            const std::size_t batch = i * batchesPerRefreshWorker + j;
            worker.refreshes.batches[j].runs = &refreshes.runBlock[batch * refreshesPerBatch];
            worker.refreshes.batches[j].records = &refreshes.recordBlock[batch * refreshesPerBatch];
            worker.bytes.batches[j].bytes = &refreshes.byteBlock[batch * bytesPerRefreshBatch];
        }
        try {
            worker.thread = std::thread(makeBatches, std::ref(worker));
        } catch (const std::system_error&) {
            return;  // the ones started do the work
        }
        refreshes.workerCount = i + 1;
    }
}

void queueRefresh(TextConsole& console, StreamRefreshes& refreshes, const TransferTotals& totals) {
    nextRun(console, refreshes, 0).totals = totals;
}

void queueTransferRefreshes(TextConsole& console, StreamRefreshes& refreshes, const TransferTotals& before,
                            std::span<const LineRecord> transfers) {
    RefreshRun& run = nextRun(console, refreshes, transfers.size());
    run.totals = before;
    std::copy(transfers.begin(), transfers.end(), &refreshes.filling->records[run.firstRecord]);
}

void writeQueuedRefreshes(TextConsole& console, StreamRefreshes& refreshes) {
    if (refreshes.filling != nullptr) handOverBatch(refreshes);
    while (refreshes.batchesWritten < refreshes.batchesHandedOver) writeOldestBatch(console, refreshes);
}

void stopStreamRefreshes(StreamRefreshes& refreshes) {
    for (std::size_t i = 0; i < refreshes.workerCount; ++i) {
        stopRing(refreshes.workers[i].refreshes);
        stopRing(refreshes.workers[i].bytes);
        refreshes.workers[i].thread.join();
    }
    refreshes.workerCount = 0;
}

}  // namespace talwnd
