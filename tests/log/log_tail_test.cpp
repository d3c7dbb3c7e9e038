#include "log/log_tail.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "support/random.h"

namespace talwnd {
namespace {

using testing::Random;

struct Scanned {
    TransferTotals totals;
    std::vector<TransferTotals> refreshes;
};

bool sameTotals(const TransferTotals& a, const TransferTotals& b) { return changedTotals(a, b) == 0; }

// A normal scan of the bytes, to their end.
Scanned scanned(const std::string& bytes) {
    Scanned scan;
    std::vector<char> buffer(64);
    std::size_t at = 0;
    scanLog(
        scan.totals, buffer,
        [&](std::span<char> block) {
            const std::size_t count = std::min(block.size(), bytes.size() - at);
            std::memcpy(block.data(), bytes.data() + at, count);
            at += count;
            return count;
        },
        [&](const TransferTotals& totals) { scan.refreshes.push_back(totals); });
    return scan;
}

// A log file as it stands, read from any offset through a small buffer.
struct GrowingLog {
    std::string bytes;
    LogTail tail;
    Scanned scan;
    std::vector<char> buffer = std::vector<char>(7);

    TailEnd readOn() {
        return readTail(
            tail, scan.totals, buffer,
            [&](std::span<char> block, std::uint64_t offset) -> std::optional<std::size_t> {
                const std::size_t from = std::min<std::size_t>(offset, bytes.size());
                const std::size_t count = std::min(block.size(), bytes.size() - from);
                std::memcpy(block.data(), bytes.data() + from, count);
                return count;
            },
            [&](const TransferTotals& totals) { scan.refreshes.push_back(totals); }, [] {});
    }
    void end() {
        endTail(tail, scan.totals, [&](const TransferTotals& totals) { scan.refreshes.push_back(totals); });
    }
};

::testing::AssertionResult sameScan(const Scanned& expected, const Scanned& actual) {
    if (!sameTotals(expected.totals, actual.totals)) return ::testing::AssertionFailure() << "the totals differ";
    if (expected.refreshes.size() != actual.refreshes.size())
        return ::testing::AssertionFailure() << actual.refreshes.size() << " refreshes, not "
                                             << expected.refreshes.size();
    for (std::size_t i = 0; i < expected.refreshes.size(); ++i)
        if (!sameTotals(expected.refreshes[i], actual.refreshes[i]))
            return ::testing::AssertionFailure() << "refresh " << i << " differs";
    return ::testing::AssertionSuccess();
}

// Transfers, aborts and skip lines in the patterns the scan's rule tells
// apart, each line ended by CR LF, with NULs here and there.
std::string sampleLog(Random& random, int lines) {
    static const char* const kinds[] = {
        "14:09:25 1 S   975756    10:49 1501.6 ARCHIVE.ZIP",
        "14:04:57 1 R  1156422    12:26 1549.2 UTILS.ARC",
        "14:23:41 0 R  Aborted: carrier lost        QMODEM45.ZIP",
        "14:23:41 0 s  Aborted: carrier lost",
        "D 12-19-2026 Bimodem 1.25 session log",
        "C Connect 14400/ARQ/V42BIS",
        "",
    };
    std::string log;
    for (int i = 0; i < lines; ++i) {
        std::string line = kinds[random.below(std::size(kinds))];
        if (random.oneIn(9)) line.insert(random.below(static_cast<std::uint32_t>(line.size() + 1)), 1, '\0');
        log += line + "\r\n";
    }
    return log;
}

// Appended in steps of every size, cut anywhere, even between CR and LF:
// whenever the tail has caught up, it has counted the lines whose line end
// has arrived, as a normal scan of those lines does, and at the end the
// whole log as a normal scan does.
TEST(LogTail, AppendedInStepsCountsEachLineOnceItsEndHasArrived) {
    Random random{0x5EED'7A11};
    for (int round = 0; round < 40; ++round) {
        const std::string log = sampleLog(random, 30);
        GrowingLog growing;
        while (growing.bytes.size() < log.size()) {
            const std::size_t step = 1 + random.below(round % 2 == 0 ? 5 : 90);
            growing.bytes.append(log, growing.bytes.size(), step);
            EXPECT_EQ(growing.readOn(), TailEnd::fileEnd);
            const std::size_t lastEnd = growing.bytes.rfind('\r');
            const std::string complete = lastEnd == std::string::npos ? "" : growing.bytes.substr(0, lastEnd + 1);
            ASSERT_TRUE(sameScan(scanned(complete), growing.scan)) << "round " << round << " at "
                                                                   << growing.bytes.size();
        }
        growing.end();
        EXPECT_TRUE(sameScan(scanned(log), growing.scan)) << "round " << round;
    }
}

TEST(LogTail, ALineWithoutItsEndWaitsAndCountsAtTheEnd) {
    GrowingLog growing;
    growing.bytes = "14:09:25 1 S   975756    10:49 1501.6 ARCHIVE.ZIP";
    EXPECT_EQ(growing.readOn(), TailEnd::fileEnd);
    EXPECT_TRUE(growing.scan.refreshes.empty()) << "the line waits for its end";
    EXPECT_EQ(growing.tail.offset, growing.bytes.size());
    EXPECT_EQ(growing.readOn(), TailEnd::fileEnd);
    EXPECT_TRUE(growing.scan.refreshes.empty()) << "a read at the end adds nothing";
    growing.end();
    EXPECT_TRUE(sameScan(scanned(growing.bytes), growing.scan)) << "the line cut off counts at the end";

    GrowingLog ended;
    ended.bytes = growing.bytes;
    ended.readOn();
    ended.bytes += "\r\n";
    ended.readOn();
    EXPECT_EQ(ended.scan.refreshes.size(), 1u) << "counted once its end has arrived";
    ended.end();
    EXPECT_EQ(ended.scan.refreshes.size(), 1u) << "and not again at the end";
}

struct MarkCase {
    const char* name;
    std::string before;    // the log up to its 1Ah
    std::string after;     // what lies behind the 1Ah, never read
    std::string written;   // what a writer writes from the 1Ah's byte on
};

class LogTailEndMark : public ::testing::TestWithParam<MarkCase> {};

// A 1Ah ends the data; its byte is read again at every look, and once a
// writer has written over it, the scan goes on as one over the new bytes.
TEST_P(LogTailEndMark, EndsTheDataUntilWrittenOver) {
    const MarkCase& c = GetParam();
    GrowingLog growing;
    growing.bytes = c.before + "\x1A" + c.after;
    EXPECT_EQ(growing.readOn(), TailEnd::endMark);
    EXPECT_EQ(growing.tail.offset, c.before.size());
    const std::size_t lastEnd = c.before.rfind('\r');
    EXPECT_TRUE(sameScan(scanned(lastEnd == std::string::npos ? "" : c.before.substr(0, lastEnd + 1)), growing.scan))
        << "the line the mark cuts off waits";
    growing.bytes += "14:09:25 1 S   975756    10:49 1501.6 GROWN.ZIP\r\n";
    EXPECT_EQ(growing.readOn(), TailEnd::endMark) << "growth behind the mark is not read";

    GrowingLog ended = growing;
    ended.end();
    EXPECT_TRUE(sameScan(scanned(growing.bytes), ended.scan)) << "ended at the mark: a normal scan's totals";

    growing.bytes = c.before + c.written;
    EXPECT_EQ(growing.readOn(), TailEnd::fileEnd);
    growing.end();
    EXPECT_TRUE(sameScan(scanned(growing.bytes), growing.scan)) << "written over: a normal scan of the new bytes";
}

INSTANTIATE_TEST_SUITE_P(
    Marks, LogTailEndMark,
    ::testing::Values(
        MarkCase{"AfterALineEnd", "14:09:25 1 S   975756    10:49 1501.6 ARCHIVE.ZIP\r\n", "garbage\r\n",
                 "14:04:57 1 R  1156422    12:26 1549.2 UTILS.ARC\r\n"},
        MarkCase{"InsideALine", "14:09:25 1 S   975756    10:49 150", "x\r\n", "1.6 ARCHIVE.ZIP\r\n"},
        MarkCase{"BetweenCarriageReturnAndLineFeed", "14:23:41 0 R  Aborted\r", "\n",
                 "\n14:09:25 1 S   975756    10:49 1501.6 ARCHIVE.ZIP\r\n"},
        MarkCase{"AtTheStart", "", "14:09:25 1 S   975756    10:49 1501.6 ARCHIVE.ZIP\r\n",
                 "14:09:25 1 S   975756    10:49 1501.6 ARCHIVE.ZIP\r\n"}),
    [](const ::testing::TestParamInfo<MarkCase>& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace talwnd
