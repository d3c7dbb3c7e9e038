#include "log/scan_thread.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "log/log_scanner.h"
#include "support/scratch_directory.h"

namespace talwnd {
namespace {

using testing::ScratchDirectory;
using testing::writeFile;

bool sameTotals(const TransferTotals& a, const TransferTotals& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

struct Scanned {
    std::vector<TransferTotals> refreshes;
    TransferTotals totals;
    std::optional<Failure> failure;
};

Scanned scanOnThisThread() {
    std::vector<char> buffer(4096);
    LogReader reader{openLog(), buffer};
    Scanned scanned;
    resetTotals(scanned.totals);
    try {
        scanLog(reader, scanned.totals, [&](const TransferTotals& totals) { scanned.refreshes.push_back(totals); });
    } catch (const Failure& failure) {
        scanned.failure = failure;
    }
    closeLog(reader.log);
    return scanned;
}

Scanned scanOnThreads() {
    std::vector<char> buffer(4096);
    LogReader reader{openLog(), buffer};
    auto scan = std::make_unique<ScanThreads>();
    startScanThreads(*scan, reader);
    Scanned scanned;
    resetTotals(scanned.totals);
    try {
        followScan(*scan, scanned.totals, [&](const TransferTotals& totals) { scanned.refreshes.push_back(totals); });
    } catch (const Failure& failure) {
        scanned.failure = failure;
    }
    stopScanThreads(*scan);
    closeLog(reader.log);
    return scanned;
}

// A log of many batches: transfers both ways, aborts, skip lines, and at the
// end, where `ending` is not empty, a line whose fields end the run.
std::string manyLines(int count, const std::string& ending) {
    std::string log;
    std::uint32_t state = 5;
    char line[96];
    for (int i = 0; i < count; ++i) {
        state = state * 1664525u + 1013904223u;
        switch (state >> 29) {
            case 0: log += "14:09:12 0 s  Aborted: carrier lost\r\n"; continue;
            case 1: log += "C Connect 14400\r\n"; continue;
            default: break;
        }
        std::snprintf(line, sizeof line, "14:05:33 1 %c %8u %4u:%02u%7.1f FILE.ZIP\r\n", (state & 1) ? 'S' : 'R',
                      state % 900000, state % 9, state % 60, static_cast<double>(state % 30000) / 10);
        log += line;
    }
    return log + ending;
}

// The threads give the refreshes, the totals and the failure of the scan on
// one thread, also where the run ends in the middle of a batch.
TEST(ScanThreads, GiveWhatTheScanOnOneThreadGives) {
    for (const std::string& ending : {std::string{}, std::string{"14:05:33 1 S    1E10    0:05 1650.5\r\n"}}) {
        ScratchDirectory scratch;
        writeFile("bimodem.log", manyLines(10000, ending) + "14:09:12 0 R  Aborted\r\n");
        const Scanned one = scanOnThisThread();
        const Scanned threads = scanOnThreads();
        ASSERT_GT(one.refreshes.size(), 5000u);
        ASSERT_EQ(one.failure.has_value(), !ending.empty());
        ASSERT_EQ(threads.refreshes.size(), one.refreshes.size());
        for (std::size_t i = 0; i < one.refreshes.size(); ++i)
            ASSERT_TRUE(sameTotals(threads.refreshes[i], one.refreshes[i])) << "refresh " << i;
        EXPECT_EQ(threads.failure.has_value(), one.failure.has_value());
        if (one.failure) {
            EXPECT_EQ(threads.failure->text, one.failure->text);
            EXPECT_EQ(threads.failure->step, one.failure->step);
        } else {
            EXPECT_TRUE(sameTotals(threads.totals, one.totals));  // the last abort included
        }
    }
}

// A log that cannot be read fails on the threads as on one.
TEST(ScanThreads, ReadFailureReachesTheRunsThread) {
    ScratchDirectory scratch;
    std::filesystem::create_directory("bimodem.log");
    const Scanned one = scanOnThisThread();
    const Scanned threads = scanOnThreads();
    ASSERT_TRUE(one.failure.has_value());
    ASSERT_TRUE(threads.failure.has_value());
    EXPECT_EQ(threads.failure->text, one.failure->text);
    EXPECT_EQ(threads.failure->step, Step::readLog);
}

// Stopping while the threads wait for the run's thread to take their
// batches.
TEST(ScanThreads, StopBeforeTheEnd) {
    ScratchDirectory scratch;
    writeFile("bimodem.log", manyLines(50000, ""));
    std::vector<char> buffer(4096);
    LogReader reader{openLog(), buffer};
    auto scan = std::make_unique<ScanThreads>();
    startScanThreads(*scan, reader);
    // What one read of 4096 bytes holds is handed on before the next read.
    const TotalsBatch& first = batchToTake(scan->totals);
    EXPECT_GT(first.count, 0u);
    EXPECT_LT(first.count, 4096u / 40);
    stopScanThreads(*scan);
    closeLog(reader.log);
}

}  // namespace
}  // namespace talwnd
