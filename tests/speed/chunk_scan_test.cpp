#include "speed/chunk_scan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/generated_logs.h"
#include "support/random.h"
#include "support/scratch_directory.h"
#include "support/whole_log.h"
#include "support/within_reach.h"

namespace talwnd {
namespace {

using testing::hostileLog;
using testing::Random;
using testing::ScratchDirectory;
using testing::transfer;
using testing::writeFile;

struct Scanned {
    std::vector<TransferTotals> refreshes;
    TransferTotals totals;
    std::optional<Failure> failure;
};

bool sameTotals(const TransferTotals& a, const TransferTotals& b) { return changedTotals(a, b) == 0; }

Scanned scanOnOneThread(std::size_t bufferSize) {
    Scanned scanned;
    resetTotals(scanned.totals);
    try {
        testing::scanWholeLog(bufferSize, scanned.totals,
                              [&](const TransferTotals& totals) { scanned.refreshes.push_back(totals); });
    } catch (const Failure& failure) {
        scanned.failure = failure;
    }
    return scanned;
}

// Whether the fold may take a batch's transfers at once: never, or wherever
// it can without losing a refresh before a failure, keeping the refresh after
// the last transfer, or keeping every refresh, made again from the records.
enum class Folding { none, everyBatch, everyBatchReplayed };

Scanned scanInChunks(std::size_t workers, ChunkScanSizes sizes, Folding folding = Folding::none) {
    LogFile log = openLog();
    ChunkScan scan;
    Scanned scanned;
    resetTotals(scanned.totals);
    EXPECT_TRUE(startChunkScan(scan, log, workers, sizes));
    try {
        const auto refresh = [&](const TransferTotals& totals) { scanned.refreshes.push_back(totals); };
        foldChunkScan(
            scan, scanned.totals, refresh,
            [&](const TransferTotals&, const RecordBounds&) { return folding != Folding::none; },
            [&](const TransferTotals& before, std::span<const LineRecord> transfers, const TransferTotals& after) {
                if (folding == Folding::everyBatch) return refresh(after);
                TransferTotals replayed = before;
                replayTransfers(replayed, transfers, refresh);
                if (!sameTotals(replayed, after)) scanned.refreshes.clear();  // no scan has this
            });
    } catch (const Failure& failure) {
        scanned.failure = failure;
    }
    stopChunkScan(scan);
    closeLog(log);
    return scanned;
}

// Every refresh, the totals at the end and the failure, exactly.
::testing::AssertionResult sameScan(const Scanned& one, const Scanned& chunks) {
    if (chunks.refreshes.size() != one.refreshes.size())
        return ::testing::AssertionFailure()
               << chunks.refreshes.size() << " refreshes instead of " << one.refreshes.size();
    for (std::size_t i = 0; i < one.refreshes.size(); ++i)
        if (!sameTotals(chunks.refreshes[i], one.refreshes[i]))
            return ::testing::AssertionFailure() << "refresh " << i << " differs";
    if (chunks.failure.has_value() != one.failure.has_value())
        return ::testing::AssertionFailure() << (one.failure ? "no failure" : "a failure of its own");
    if (one.failure && (chunks.failure->text != one.failure->text || chunks.failure->step != one.failure->step))
        return ::testing::AssertionFailure() << "another failure";
    if (!one.failure && !sameTotals(chunks.totals, one.totals))
        return ::testing::AssertionFailure() << "other totals at the end";
    return ::testing::AssertionSuccess();
}

// The refreshes of a fold that folds batches are some of those of the scan on
// one thread, in order, with the same last one; totals and failure are the
// same.
::testing::AssertionResult sameFoldedScan(const Scanned& one, const Scanned& folded) {
    std::size_t matched = 0;
    for (const TransferTotals& refresh : folded.refreshes) {
        while (matched < one.refreshes.size() && !sameTotals(one.refreshes[matched], refresh)) ++matched;
        if (matched++ == one.refreshes.size()) return ::testing::AssertionFailure() << "a refresh of its own";
    }
    if (one.refreshes.empty() != folded.refreshes.empty() ||
        (!one.refreshes.empty() && !sameTotals(one.refreshes.back(), folded.refreshes.back())))
        return ::testing::AssertionFailure() << "another last refresh";
    Scanned unfolded = folded;
    unfolded.refreshes = one.refreshes;
    return sameScan(one, unfolded);
}

// Sizes that put a chunk boundary at every position of a small log, with a
// read block and a batch of records no larger than a chunk's few lines.
ChunkScanSizes tinySizes(std::size_t chunk) { return {chunk, 1 + chunk % 13, 1 + chunk % 5}; }

// The split and the fold give every refresh and the failure of the scan on
// one thread, on logs of every kind of line, line end and NUL run, with a
// chunk boundary at every byte (chunks of 1 to 64 bytes).
TEST(ChunkScan, GivesTheScanOnOneThreadOnHostileLogs) {
    ScratchDirectory scratch;
    Random random{88172645463325252u};
    int failed = 0;
    for (std::size_t round = 0; round < 60; ++round) {
        const std::string log = hostileLog(random, true);
        writeFile("bimodem.log", log);
        const Scanned one = scanOnOneThread(1 + round % 7);
        failed += one.failure.has_value();
        for (std::size_t chunk = 1; chunk <= 64; ++chunk)
            ASSERT_TRUE(sameScan(one, scanInChunks(1 + chunk % 4, tinySizes(chunk))))
                << "log " << round << ", chunks of " << chunk;
    }
    EXPECT_GT(failed, 5);  // the failures were reached
    EXPECT_LT(failed, 55);
}

// A 1Ah ends the data wherever it stands: in a line, at a line end, in a NUL
// run, in the chunk before or after a line start.
TEST(ChunkScan, EndsTheDataAtTheFirstEndOfFileByte) {
    ScratchDirectory scratch;
    Random random{2463534242u};
    std::string log;
    while (log.size() < 300) log += hostileLog(random, false);
    for (std::size_t at = 0; at <= log.size(); ++at) {
        std::string cut = log;
        cut.insert(at, 1, '\x1A');
        if (at % 3 == 0) cut.insert(at + 1 + (log.size() - at) / 2, 1, '\x1A');  // a later one changes nothing
        writeFile("bimodem.log", cut);
        const Scanned one = scanOnOneThread(64);
        for (const std::size_t chunk : {1u, 2u, 7u, 16u, 64u})
            ASSERT_TRUE(sameScan(one, scanInChunks(3, tinySizes(chunk)))) << "1Ah at " << at << ", chunks of " << chunk;
    }
}

// Runs of line ends and NULs, and one line longer than many chunks: chunks
// without a line start are passed to the split before them.
TEST(ChunkScan, PassesChunksWithoutALineStartOn) {
    const std::string transferLine = transfer('S', "  12345", " 2", "05", " 1650.5");
    const std::string logs[] = {
        std::string(500, '\r'),
        std::string(500, '\n') + "\r" + transferLine + "\r\n",
        transferLine + std::string(700, 'y') + "\r\n" + transferLine,
        transferLine + "\r" + std::string(300, '\0') + "\r\n\r\n" + transferLine + "\r",
        transferLine + std::string(300, '\0') + "\r" + std::string(300, '\0') + "\n" + transferLine,
        [] {
            std::string crLf;
            for (int i = 0; i < 200; ++i) crLf += "\r\n";
            return crLf;
        }(),
        transferLine + "\n\r\n\r\r\n\r" + transferLine + "\n",
    };
    ScratchDirectory scratch;
    for (std::size_t i = 0; i < std::size(logs); ++i) {
        writeFile("bimodem.log", logs[i]);
        const Scanned one = scanOnOneThread(4096);
        for (std::size_t chunk = 1; chunk <= 64; ++chunk)
            ASSERT_TRUE(sameScan(one, scanInChunks(1 + chunk % 4, tinySizes(chunk)))) << "log " << i << ", chunks of " << chunk;
    }
}

// Many lines, in chunks of the run's size and in small ones: batches fill
// up, workers wait for the fold, the last chunk ends in a failure or not.
TEST(ChunkScan, GivesTheScanOnOneThreadOnALargeLog) {
    ScratchDirectory scratch;
    Random random{5};
    std::string log;
    while (log.size() < 3'000'000) log += hostileLog(random, false);
    for (const std::string& ending : {std::string{}, transfer('R', "   1E10", " 0", "00", "      0")}) {
        writeFile("bimodem.log", log + ending);
        const Scanned one = scanOnOneThread(1 << 20);
        ASSERT_GT(one.refreshes.size(), 30'000u);
        ASSERT_TRUE(sameScan(one, scanInChunks(maxChunkWorkers, {})));
        ASSERT_TRUE(sameScan(one, scanInChunks(3, {4099, 512, 7})));
    }
}

// Folded into one refresh a batch, the scan keeps every batch's last refresh
// and every refresh before a failure; the refreshes made again from the
// records of the transfers taken at once are all those of the scan on one
// thread. With chunk and batch boundaries everywhere and on a log of the
// run's size.
TEST(ChunkScan, FoldsABatchIntoTheRefreshAfterItsLastTransfer) {
    ScratchDirectory scratch;
    Random random{977};
    for (int round = 0; round < 24; ++round) {
        writeFile("bimodem.log", hostileLog(random, true));
        const Scanned one = scanOnOneThread(4096);
        for (std::size_t chunk = 1; chunk <= 40; ++chunk) {
            const std::size_t workers = 1 + chunk % 4;
            ASSERT_TRUE(sameFoldedScan(one, scanInChunks(workers, tinySizes(chunk), Folding::everyBatch)))
                << "log " << round << ", chunks of " << chunk;
            ASSERT_TRUE(sameScan(one, scanInChunks(workers, tinySizes(chunk), Folding::everyBatchReplayed)))
                << "log " << round << ", chunks of " << chunk << ", made again";
        }
    }
    std::string log;
    while (log.size() < 1'000'000) log += hostileLog(random, false);
    writeFile("bimodem.log", log);
    const Scanned one = scanOnOneThread(1 << 20);
    const Scanned folded = scanInChunks(4, {}, Folding::everyBatch);
    ASSERT_TRUE(sameFoldedScan(one, folded));
    EXPECT_LT(folded.refreshes.size() * 10, one.refreshes.size());
    ASSERT_TRUE(sameScan(one, scanInChunks(4, {}, Folding::everyBatchReplayed)));
}

// The bounds the workers gather for each batch hold all the totals met while
// it is folded, the aborts counted after its last transfer included: on
// hostile logs with chunk and batch boundaries everywhere, and with the
// run's sizes.
TEST(ChunkScan, BoundsEveryBatchItFolds) {
    ScratchDirectory scratch;
    Random random{31337};
    const auto foldWithinBounds = [](std::size_t workers, ChunkScanSizes sizes) -> ::testing::AssertionResult {
        LogFile log = openLog();
        ChunkScan scan;
        EXPECT_TRUE(startChunkScan(scan, log, workers, sizes));
        TransferTotals totals;
        TransferTotals start;
        RecordBounds bounds;
        std::size_t batches = 0;
        ::testing::AssertionResult held = ::testing::AssertionSuccess();
        const auto check = [&](const TransferTotals& met) {
            if (held && batches != 0) held = testing::withinReach(met, start, bounds);
        };
        try {
            foldChunkScan(
                scan, totals, check,
                [&](const TransferTotals& before, const RecordBounds& batch) {
                    check(before);
                    start = before;
                    bounds = batch;
                    ++batches;
                    return false;
                },
                [](const TransferTotals&, std::span<const LineRecord>, const TransferTotals&) {});
            check(totals);
        } catch (const Failure&) {  // the totals are left half changed by the failing step
        }
        stopChunkScan(scan);
        closeLog(log);
        return held;
    };
    // After an abort line and two skip lines, a transfer line is an abort too.
    std::string abortsAfterSkips;
    for (int i = 0; i < 30; ++i)
        abortsAfterSkips += "14:09:12 0 s  Aborted\r\nD 12-20-2026\r\nC Connect\r\n" + transfer('S', "  12345", " 2", "05", " 1650.5") + "\r\n";
    for (int round = 0; round < 16; ++round) {
        writeFile("bimodem.log", round == 0 ? abortsAfterSkips : hostileLog(random, true));
        for (std::size_t chunk = 1; chunk <= 40; ++chunk)
            ASSERT_TRUE(foldWithinBounds(1 + chunk % 4, tinySizes(chunk))) << "log " << round << ", chunks of " << chunk;
    }
    std::string log;
    while (log.size() < 1'000'000) log += hostileLog(random, false);
    writeFile("bimodem.log", log);
    EXPECT_TRUE(foldWithinBounds(4, {}));
}

// A scan that hands over, and the reading on from where it ended: its
// refreshes, and the tail to read on from.
struct HandedOver {
    Scanned scanned;
    LogTail tail;

    void readOn(LogFile log) {
        std::vector<char> buffer(5);
        const auto refresh = [&](const TransferTotals& totals) { scanned.refreshes.push_back(totals); };
        readTail(
            tail, scanned.totals, buffer,
            [&](std::span<char> block, std::uint64_t offset) -> std::optional<std::size_t> {
                return readLogBlockAt(log, block, offset);
            },
            refresh, [] {});
    }
    void end() {
        endTail(tail, scanned.totals, [&](const TransferTotals& totals) { scanned.refreshes.push_back(totals); });
    }
};

HandedOver scanHandingOver(LogFile log, std::size_t workers, ChunkScanSizes sizes) {
    ChunkScan scan;
    HandedOver handed;
    resetTotals(handed.scanned.totals);
    EXPECT_TRUE(startChunkScan(scan, log, workers, sizes, ChunkScanEnd::handsOver));
    handed.tail = foldChunkScan(
        scan, handed.scanned.totals,
        [&](const TransferTotals& totals) { handed.scanned.refreshes.push_back(totals); },
        [](const TransferTotals&, const RecordBounds&) { return false; },
        [](const TransferTotals&, std::span<const LineRecord>, const TransferTotals&) {});
    stopChunkScan(scan);
    return handed;
}

// Where the data ends, at the file's end or a 1Ah anywhere, a scan that
// hands over leaves the line cut off in the split, and its place and
// offset are those of reading the log on one thread from its start: read on
// from there, as the log grows over the 1Ah and past its end, it gives the
// same refreshes, and at the end a whole scan's.
TEST(ChunkScan, HandsOverWhereTheDataEnds) {
    ScratchDirectory scratch;
    Random random{4077};
    for (int round = 0; round < 30; ++round) {
        const std::string log = hostileLog(random, false);
        const std::size_t at = random.below(static_cast<std::uint32_t>(log.size() + 1));
        const bool marked = round % 3 != 0;
        const std::string grown = hostileLog(random, false);
        for (std::size_t chunk = 1; chunk <= 48; chunk += 1 + chunk / 8) {
            writeFile("bimodem.log", marked ? log.substr(0, at) + "\x1A" + log.substr(at) : log);
            LogFile file = openLog();
            HandedOver alone;
            alone.readOn(file);
            HandedOver chunks = scanHandingOver(file, 1 + chunk % 4, tinySizes(chunk));
            ASSERT_EQ(chunks.tail.offset, alone.tail.offset) << "log " << round << ", chunks of " << chunk;
            ASSERT_TRUE(sameScan(alone.scanned, chunks.scanned)) << "log " << round << ", chunks of " << chunk;
            // Written over the 1Ah, or appended.
            writeFile("bimodem.log", (marked ? log.substr(0, at) : log) + grown);
            alone.readOn(file);
            chunks.readOn(file);
            alone.end();
            chunks.end();
            closeLog(file);
            ASSERT_TRUE(sameScan(alone.scanned, chunks.scanned)) << "log " << round << ", chunks of " << chunk;
            ASSERT_TRUE(sameScan(scanOnOneThread(64), chunks.scanned)) << "log " << round << ", chunks of " << chunk;
        }
    }
}

// A log that cannot be read fails as on one thread, at the same step.
TEST(ChunkScan, ReadFailureEndsTheFold) {
    ScratchDirectory scratch;
    std::filesystem::create_directory("bimodem.log");
    const Scanned one = scanOnOneThread(4096);
    ASSERT_TRUE(one.failure.has_value());
    EXPECT_EQ(one.failure->step, Step::readLog);
    EXPECT_TRUE(sameScan(one, scanInChunks(2, tinySizes(3))));
}

// Stopping while the workers wait for the fold to take their batches, and
// while one reads on through a line that has no end.
TEST(ChunkScan, StopsBeforeTheEnd) {
    ScratchDirectory scratch;
    std::string log(4'000'000, 'z');
    for (int i = 0; i < 20000; ++i) log += "\r\n";
    writeFile("bimodem.log", log);
    LogFile file = openLog();
    ChunkScan scan;
    ASSERT_TRUE(startChunkScan(scan, file, 4, {4096, 4096, 16}));
    stopChunkScan(scan);
    closeLog(file);
}

}  // namespace
}  // namespace talwnd
