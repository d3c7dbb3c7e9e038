#include "log/scan_thread.h"

#include "log/log_scanner.h"

namespace talwnd {
namespace {

struct Stopped {};  // the scan is no longer wanted

struct Filling {
    ScanThread& scan;
    EventBatch* batch = nullptr;
};

EventBatch& batchOf(ScanThread& scan, std::uint64_t number) { return scan.batches[number % scan.batches.size()]; }

constexpr std::uint64_t stopMark = std::uint64_t{1} << 63;

// Waits until the next batch's place is free again.
EventBatch& freeBatch(ScanThread& scan) {
    const std::uint64_t number = scan.filled.load(std::memory_order_relaxed);
    for (;;) {
        const std::uint64_t taken = scan.taken.load(std::memory_order_acquire);
        if ((taken & stopMark) != 0) throw Stopped{};
        if (number - taken < scan.batches.size()) break;
        scan.taken.wait(taken, std::memory_order_acquire);
    }
    EventBatch& batch = batchOf(scan, number);
    batch.count = 0;
    batch.last = false;
    batch.failure.reset();
    return batch;
}

void handOver(ScanThread& scan) {
    scan.filled.fetch_add(1, std::memory_order_release);
    scan.filled.notify_one();
}

void add(Filling& filling, const ScanEvent& event) {
    if (filling.batch->count == eventsPerBatch) {
        handOver(filling.scan);
        filling.batch = &freeBatch(filling.scan);
    }
    filling.batch->events[filling.batch->count++] = event;
}

void scanOnThread(ScanThread& scan, LogReader& reader) {
    try {
        Filling filling{scan, &freeBatch(scan)};
        try {
            scanLogLines(
                reader, [&](Direction direction) { add(filling, {{}, direction, true}); },
                [&](Direction direction, const LogLine& line) {
                    add(filling, {completedTransferOf(line), direction, false});
                });
        } catch (const Failure& failure) {
            filling.batch->failure = failure;
        }
        filling.batch->last = true;
        handOver(scan);
    } catch (const Stopped&) {
    }
}

}  // namespace

void startScanThread(ScanThread& scan, LogReader& reader) {
    scan.thread = std::thread(scanOnThread, std::ref(scan), std::ref(reader));
}

const EventBatch& nextBatch(ScanThread& scan) {
    const std::uint64_t number = scan.taken.load(std::memory_order_relaxed);
    for (std::uint64_t filled; (filled = scan.filled.load(std::memory_order_acquire)) == number;)
        scan.filled.wait(filled, std::memory_order_acquire);
    return batchOf(scan, number);
}

void doneWithBatch(ScanThread& scan) {
    scan.taken.fetch_add(1, std::memory_order_release);
    scan.taken.notify_one();
}

void stopScanThread(ScanThread& scan) {
    if (!scan.thread.joinable()) return;
    scan.taken.fetch_or(stopMark, std::memory_order_release);
    scan.taken.notify_one();
    scan.thread.join();
}

}  // namespace talwnd
