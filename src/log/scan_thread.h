#pragma once
// The scan on two threads of its own, while the run's thread shows the
// summary: one reads the log's lines and hands over the aborts and the lines
// of completed transfers; the other takes the fields of those lines, adds
// everything to the totals and hands over the totals after each completed
// transfer. The run's thread refreshes the summary with them, in the log's
// order. A failure of the scan reaches the run's thread after the refreshes
// before it.

#include <array>
#include <cstddef>
#include <optional>
#include <thread>

#include "base/failure.h"
#include "base/batch_ring.h"
#include "log/log_reader.h"
#include "log/transfer_totals.h"

namespace talwnd {

struct LineEvent {
    LogLine line;  // of a completed transfer
    Direction direction;
    bool abort;
};

struct LineBatch {
    std::array<LineEvent, 2048> items;
    std::size_t count = 0;
    bool last = false;                // the log holds no line after these
    std::optional<Failure> failure;  // why the scan stopped after these
};

struct TotalsBatch {
    std::array<TransferTotals, 1024> items;  // the totals after each completed transfer
    std::size_t count = 0;
    bool last = false;
    std::optional<Failure> failure;
    TransferTotals totals;  // at the end of the log, when last
};

struct ScanThreads {
    BatchRing<LineBatch> lines;
    BatchRing<TotalsBatch> totals;
    std::thread reader;
    std::thread adder;
};

// Starts the scan of `reader`, with totals that start at zero; false, with
// nothing read, where the system refuses a thread.
bool startScanThreads(ScanThreads& scan, LogReader& reader);
// Stops the scan wherever it is and joins its threads.
void stopScanThreads(ScanThreads& scan);

// Calls `refresh` with the totals after every completed transfer, then sets
// `totals` to those at the end of the log; a failure of the scan is thrown
// in its place.
template <class Refresh>
void followScan(ScanThreads& scan, TransferTotals& totals, Refresh&& refresh) {
    for (;;) {
        const TotalsBatch& batch = batchToTake(scan.totals);
        for (std::size_t i = 0; i < batch.count; ++i) refresh(batch.items[i]);
        if (batch.failure) throw *batch.failure;
        if (batch.last) {
            totals = batch.totals;
            return;
        }
        giveBack(scan.totals);
    }
}

}  // namespace talwnd
