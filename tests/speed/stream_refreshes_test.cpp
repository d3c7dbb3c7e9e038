/*
 * Checks that refreshes handed to worker threads come out as the same bytes, in the same order, as
 * refreshes made on one thread. queueRefreshes drives both sides from one running TransferTotals:
 * each step queues to the workers and appends what a single ScreenSummary gives for the same
 * totals to the expected text. Queued refreshes have to be written out before other text goes to
 * the console and before the workers stop, or the two strings part. A second test stops the
 * workers without that writing out.
 */
#include "speed/stream_refreshes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "report/stream_figures.h"
#include "support/scratch_directory.h"
#include "support/stream_console.h"

namespace talwnd {
namespace {

using testing::closeStreamConsole;
using testing::ScratchDirectory;
using testing::StreamConsole;

struct Written {
    std::string stream;
    std::string expected;  // the same refreshes made one by one on this thread
};

// Refreshes queued to `workerCount` threads, one by one and in runs of
// records of every kind, up to the longest a worker takes, with text written
// between them where the scan would stop: every queued refresh is written
// before it.
Written queueRefreshes(std::size_t workerCount, int refreshCount) {
    StreamConsole stream;
    TextConsole& console = stream.console;
    auto refreshes = std::make_unique<StreamRefreshes>();
    startStreamRefreshes(*refreshes, workerCount);
    auto oneByOne = std::make_unique<ScreenSummary>();
    Written written;
    TransferTotals totals;
    std::uint32_t state = 7;
    // A 32-bit generator that wraps, from a fixed start, so every worker count meets the same
    // records.
    const auto next = [&] { return state = state * 1664525u + 1013904223u; };
    const auto transferRecord = [&](std::uint8_t marks) {
        // About one record in 16 takes its bytes from all 32 bits and may be negative; the others
        // stay below 90000.
        const std::int32_t bytes = static_cast<std::int32_t>(next() % 16 == 0 ? next() : next() % 90000);
        return LineRecord{bytes, static_cast<float>(next() % 5), static_cast<float>(next() % 70),
                          static_cast<std::uint8_t>(marks | (next() % 2 ? uploadMark : 0)),
                          static_cast<double>(next() % 40000) / 10};
    };
    std::vector<LineRecord> run;
    const auto expect = [&](const TransferTotals& refreshed) { written.expected += streamBytes(*oneByOne, refreshed); };
    for (int i = 0; i < refreshCount; ++i) {
        if (next() % 4 == 0) {
            // A run opens with an unmarked transfer; only the records after it may be skip lines,
            // aborts or both.
            run.assign(1, transferRecord(0));
            const std::size_t length = next() % 3 == 0 ? refreshesPerBatch : 1 + next() % refreshesPerBatch;
            while (run.size() < length) {
                const std::uint32_t kind = next() % 8;
                run.push_back(transferRecord(kind == 0 ? skipLineMark : kind == 1 ? abortLineMark
                                                     : kind == 2                ? skipLineMark | abortLineMark
                                                                                 : 0));
            }
            // The run is queued with the totals from before it. Replaying first would hand the
            // workers totals that already hold the run.
            queueTransferRefreshes(console, *refreshes, totals, run);
            replayTransfers(totals, run, expect);
        } else {
            const LineRecord record = transferRecord(0);
            addCompletedTransfer(totals, directionOf(record),
                                 {record.bytes, record.minutes, record.seconds, record.rate});
            queueRefresh(console, *refreshes, totals);
            expect(totals);
        }
        // With 10000 steps this falls at i = 2999, 5999 and 8999; the last 1000 steps are left to
        // the call after the loop.
        if (i % 3000 == 2999) {
            writeQueuedRefreshes(console, *refreshes);
            writeText(console, "|");
            written.expected += '|';
        }
    }
    writeQueuedRefreshes(console, *refreshes);
    stopStreamRefreshes(*refreshes);
    written.stream = closeStreamConsole(stream);
    return written;
}

// Enough refreshes for every worker's batches to be used again, and a last
// batch that is not full.
TEST(StreamRefreshes, WriteEveryRefreshInOrder) {
    for (const std::size_t workers : {1u, 2u, 3u, 4u}) {
        ScratchDirectory scratch;
        const Written written = queueRefreshes(workers, 10000);
        EXPECT_EQ(written.stream.size(), written.expected.size()) << workers << " workers";
        // Compared inside EXPECT_TRUE, so that a mismatch does not print both long streams.
        EXPECT_TRUE(written.stream == written.expected) << workers << " workers";
    }
}

TEST(StreamRefreshes, StopWithRefreshesStillQueued) {
    auto refreshes = std::make_unique<StreamRefreshes>();
    startStreamRefreshes(*refreshes, 3);
    TextConsole console;
    TransferTotals totals;
    for (int i = 0; i < 2000; ++i) {
        // The byte count grows with i, so no two refreshes in the queue are for the same totals.
        addCompletedTransfer(totals, Direction::upload, {i, 0, 1, 1000});
        queueRefresh(console, *refreshes, totals);
    }
    stopStreamRefreshes(*refreshes);
    EXPECT_EQ(refreshes->workerCount, 0u);
}

}  // namespace
}  // namespace talwnd
