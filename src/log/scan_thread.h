#pragma once
// The scan on a thread of its own: it reads the log's lines and takes the
// fields of completed transfers, and hands the aborts and transfers over in
// batches; the thread that started it adds them to the totals and refreshes
// the summary, in the log's order. A failure of the scan reaches that thread
// after the events before it.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <thread>

#include "app/failure.h"
#include "log/log_reader.h"
#include "log/transfer_totals.h"

namespace talwnd {

struct ScanEvent {
    CompletedTransfer transfer;  // of a completed transfer
    Direction direction;
    bool abort;
};

inline constexpr std::size_t eventsPerBatch = 4096;

struct EventBatch {
    std::array<ScanEvent, eventsPerBatch> events;
    std::size_t count = 0;
    bool last = false;                // the scan ends after these events
    std::optional<Failure> failure;  // with the reason, where it failed
};

struct ScanThread {
    std::array<EventBatch, 4> batches;
    std::atomic<std::uint64_t> filled{0};  // batches handed over
    std::atomic<std::uint64_t> taken{0};   // batches whose events are added, and the stop mark
    std::thread thread;
};

// Starts the scan of `reader` on its own thread.
void startScanThread(ScanThread& scan, LogReader& reader);
// Waits for the next batch; valid until doneWithBatch.
const EventBatch& nextBatch(ScanThread& scan);
void doneWithBatch(ScanThread& scan);
// Stops the scan wherever it is and joins its thread.
void stopScanThread(ScanThread& scan);

// Adds every event of the scan to the totals, calling `refresh` after each
// completed transfer; a failure of the scan is thrown here, in its place.
template <class Refresh>
void followScan(ScanThread& scan, TransferTotals& totals, Refresh&& refresh) {
    for (;;) {
        const EventBatch& batch = nextBatch(scan);
        for (std::size_t i = 0; i < batch.count; ++i) {
            const ScanEvent& event = batch.events[i];
            if (event.abort) {
                countAbort(totals, event.direction);
                continue;
            }
            addCompletedTransfer(totals, event.direction, event.transfer);
            refresh(static_cast<const TransferTotals&>(totals));
        }
        if (batch.failure) throw *batch.failure;
        const bool last = batch.last;
        doneWithBatch(scan);
        if (last) return;
    }
}

}  // namespace talwnd
