#include "log/scan_thread.h"

#include "log/log_scanner.h"

namespace talwnd {
namespace {

// The batch being filled on a ring, handed over when full.
template <class Batch>
struct Filling {
    BatchRing<Batch>& ring;
    Batch* batch = &fresh(ring);

    static Batch& fresh(BatchRing<Batch>& ring) {
        Batch& batch = batchToFill(ring);
        batch.count = 0;
        batch.last = false;
        batch.failure.reset();
        return batch;
    }
    // The next place to fill.
    auto& next() {
        if (batch->count == batch->items.size()) {
            handOver(ring);
            batch = &fresh(ring);
        }
        return batch->items[batch->count++];
    }
};

void readLines(ScanThreads& scan, LogReader& reader) {
    try {
        Filling<LineBatch> filling{scan.lines};
        try {
            scanLogLines(
                reader, [&](Direction direction) { filling.next() = {{}, direction, true}; },
                [&](Direction direction, const LogLine& line) { filling.next() = {line, direction, false}; });
        } catch (const Failure& failure) {
            filling.batch->failure = failure;
        }
        filling.batch->last = true;
        handOver(scan.lines);
    } catch (const RingStopped&) {
    }
}

void addLines(ScanThreads& scan) {
    try {
        Filling<TotalsBatch> filling{scan.totals};
        TransferTotals running;
        resetTotals(running);
        try {
            for (bool last = false; !last;) {
                const LineBatch& lines = batchToTake(scan.lines);
                for (std::size_t i = 0; i < lines.count; ++i) {
                    const LineEvent& event = lines.items[i];
                    if (event.abort) {
                        countAbort(running, event.direction);
                        continue;
                    }
                    addCompletedTransfer(running, event.direction, completedTransferOf(event.line));
                    filling.next() = running;
                }
                if (lines.failure) throw *lines.failure;
                last = lines.last;
                giveBack(scan.lines);
            }
            filling.batch->totals = running;
            filling.batch->last = true;
        } catch (const Failure& failure) {
            filling.batch->failure = failure;
        }
        handOver(scan.totals);
    } catch (const RingStopped&) {
    }
}

}  // namespace

void startScanThreads(ScanThreads& scan, LogReader& reader) {
    scan.reader = std::thread(readLines, std::ref(scan), std::ref(reader));
    scan.adder = std::thread(addLines, std::ref(scan));
}

void stopScanThreads(ScanThreads& scan) {
    stopRing(scan.lines);
    stopRing(scan.totals);
    if (scan.reader.joinable()) scan.reader.join();
    if (scan.adder.joinable()) scan.adder.join();
}

}  // namespace talwnd
