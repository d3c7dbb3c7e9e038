/*
 * Two threads work in a chain over two rings: the first turns the log into batches of aborts and
 * transfer lines, the second folds these into running totals and passes on a copy after each
 * transfer. Both fill their output through one helper that claims a batch, hands it over and
 * claims the next. A failure travels in the batch behind the items that preceded it. A stopped
 * ring ends either thread through an exception caught at its outermost level.
 */
#include "log/scan_thread.h"

#include <system_error>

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
        // A reused batch still carries its former marks; old items may stay, since count bounds
        // what is read.
        batch.count = 0;
        batch.last = false;
        batch.failure.reset();
        return batch;
    }
    // Hands over what the batch holds, full or not.
    void flush() {
        if (batch->count == 0) return;
        handOver(ring);
        batch = &fresh(ring);
    }
    // The next place to fill.
    auto& next() {
        // With 2048 places, the 2049th event hands the full batch over and lands at index 0 of the
        // next.
        if (batch->count == batch->items.size()) flush();
        return batch->items[batch->count++];
    }
};

// What was read is handed on before each read that may wait, so that the
// summary follows the reading.
struct FlushBeforeReading {
    LogReader& reader;
    FlushBeforeReading(LogReader& logReader, Filling<LineBatch>& filling) : reader(logReader) {
        reader.beforeRead = [](void* context) { static_cast<Filling<LineBatch>*>(context)->flush(); };
        reader.beforeReadContext = &filling;
    }
    ~FlushBeforeReading() {
        // The context points into the scanning function's stack, so it must not outlive this
        // scope.
        reader.beforeRead = nullptr;
        reader.beforeReadContext = nullptr;
    }
    FlushBeforeReading(const FlushBeforeReading&) = delete;
    FlushBeforeReading& operator=(const FlushBeforeReading&) = delete;
};

void readLines(ScanThreads& scan, LogReader& reader) {
    try {
        Filling<LineBatch> filling{scan.lines};
        try {
            const FlushBeforeReading flushing{reader, filling};
            scanLogLines(
                reader, [&](Direction direction) { filling.next() = {{}, direction, true}; },
                [&](Direction direction, const LogLine& line) { filling.next() = {line, direction, false}; });
        } catch (const Failure& failure) {
            filling.batch->failure = failure;
        }
        // Set after a failure too, and handed over directly because flush would hold back an empty
        // batch.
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
                    // An abort makes no item of its own; it shows in the next transfer's copy or
                    // in the final totals.
                    filling.next() = running;
                }
                if (lines.failure) throw *lines.failure;
                // Read before the batch is given back, as the reader may then refill it.
                last = lines.last;
                giveBack(scan.lines);
                // The final batch stays open to take the closing totals and the mark.
                if (!last) filling.flush();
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

// The adder starts first: until the reader runs, nothing of the log is read.
bool startScanThreads(ScanThreads& scan, LogReader& reader) {
    try {
        scan.adder = std::thread(addLines, std::ref(scan));
        scan.reader = std::thread(readLines, std::ref(scan), std::ref(reader));
    } catch (const std::system_error&) {
        // The adder may already be running, and destroying a joinable std::thread terminates the
        // program.
        stopScanThreads(scan);
        return false;
    }
    return true;
}

void stopScanThreads(ScanThreads& scan) {
    // Both rings stop before either join, because the adder uses both and could be waiting on
    // either.
    stopRing(scan.lines);
    stopRing(scan.totals);
    if (scan.reader.joinable()) scan.reader.join();
    if (scan.adder.joinable()) scan.adder.join();
}

}  // namespace talwnd
