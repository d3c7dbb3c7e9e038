#include "speed/record_bounds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "support/random.h"
#include "support/within_reach.h"

namespace talwnd {
namespace {

using testing::Random;
using testing::withinReach;

// The fields a batch's transfers are drawn from.
struct Fields {
    bool negative;       // byte counts and rates below zero too
    bool plainSeconds;   // seconds 0 to 60 and minutes from 0, as the log's own fields are
};

CompletedTransfer drawTransfer(Random& random, Fields fields) {
    CompletedTransfer transfer;
    transfer.bytes = static_cast<std::int32_t>(random.below(10'000'000));
    transfer.rate = random.below(1'000'000) / 10.0;
    transfer.minutes = static_cast<float>(random.below(100));
    transfer.seconds = random.oneIn(8) ? 59.5f : static_cast<float>(random.below(61));
    if (fields.negative) {
        if (random.oneIn(2)) transfer.bytes = -transfer.bytes;
        if (random.oneIn(2)) transfer.rate = -transfer.rate;
    }
    if (!fields.plainSeconds && random.oneIn(3)) {
        transfer.seconds = static_cast<float>(random.below(100));
        transfer.minutes = -transfer.minutes;
    }
    return transfer;
}

struct Event {
    bool abort;
    Direction direction;
    CompletedTransfer transfer;
};

// Every total met while batches of transfers and aborts are folded, from
// starts far into a single's and a double's rounding and near the wrap of
// the bytes, lies within the reach the batch's bounds give.
TEST(RecordBounds, HoldEveryTotalMetInABatch) {
    TransferTotals large;
    large.uploads = {1e6, 2'000'000'000, 16'777'216.0f, 1.6e9, 3.3e7f, 59.0f};
    large.downloads = {1e6, -2'000'000'000, 5e5, 1.6e9, 1e15, 0.5};
    large.totalBytes = 0;
    TransferTotals wrapped;  // the total bytes wrapped past 2^31, either way
    wrapped.uploads.bytes = 2'000'000'000;
    wrapped.downloads.bytes = 1'500'000'000;
    wrapped.totalBytes = static_cast<std::int32_t>(3'500'000'000 - (std::int64_t{1} << 32));
    TransferTotals wrappedBelow = wrapped;
    wrappedBelow.uploads.bytes = -2'000'000'000;
    wrappedBelow.downloads.bytes = -1'500'000'000;
    wrappedBelow.totalBytes = -wrapped.totalBytes;
    TransferTotals oddSeconds;
    oddSeconds.uploads.seconds = 98.0f;
    oddSeconds.downloads.seconds = -0.5;
    const TransferTotals starts[] = {TransferTotals{}, large, wrapped, wrappedBelow, oddSeconds};
    const Fields kinds[] = {{false, true}, {true, true}, {false, false}};
    Random random{0x9E3779B97F4A7C15u};
    for (const TransferTotals& first : starts) {
        for (const Fields fields : kinds) {
            TransferTotals totals = first;
            for (int batch = 0; batch < 60; ++batch) {
                std::vector<Event> events(1 + random.below(batch % 7 == 0 ? 4000 : 300));
                RecordBounds bounds;
                for (Event& event : events) {
                    event.direction = random.oneIn(2) ? Direction::upload : Direction::download;
                    event.abort = random.oneIn(10);
                    DirectionBounds& side = event.direction == Direction::upload ? bounds.uploads : bounds.downloads;
                    if (event.abort) {
                        ++side.aborts;
                    } else {
                        event.transfer = drawTransfer(random, fields);
                        addTransferToBounds(side, event.transfer);
                    }
                }
                const TransferTotals start = totals;
                if (fields.plainSeconds) {
                    ASSERT_TRUE(std::isfinite(reachOf(totalsReach(start, bounds), Total::uploadMinutes).high));  // the bound is of use
                }
                for (const Event& event : events) {
                    if (event.abort) countAbort(totals, event.direction);
                    else addCompletedTransfer(totals, event.direction, event.transfer);
                    ASSERT_TRUE(withinReach(totals, start, bounds)) << "batch " << batch;
                }
            }
        }
    }
}

// A batch without transfers leaves every reach but the aborts' a point, and
// one whose bytes may wrap leaves theirs unbounded.
TEST(RecordBounds, PointsAndUnboundedReaches) {
    TransferTotals start;
    start.uploads.bytes = 2'000'000'000;
    start.downloads.rateSum = 3;
    start.downloads.transfers = 2;
    RecordBounds bounds;
    bounds.downloads.aborts = 3;
    const TotalsReach reach = totalsReach(start, bounds);
    EXPECT_EQ(reach.downloadAverage.low, 1.5);
    EXPECT_EQ(reach.downloadAverage.high, 1.5);
    EXPECT_EQ(reachOf(reach, Total::downloadAborts).high, 3);
    addTransferToBounds(bounds.uploads, {200'000'000, 1, 1, 10});
    EXPECT_EQ(reachOf(totalsReach(start, bounds), Total::uploadBytes).high, unbounded.high);
    EXPECT_EQ(reachOf(totalsReach(start, bounds), Total::totalBytes).low, unbounded.low);
    start.uploads.bytes = 1'000'000'000;
    EXPECT_EQ(reachOf(totalsReach(start, bounds), Total::uploadBytes).high, 1'200'000'000);
    start.downloads.bytes = 1'500'000'000;  // the total wrapped below zero, and stays so
    start.totalBytes = static_cast<std::int32_t>(2'500'000'000 - (std::int64_t{1} << 32));
    EXPECT_EQ(reachOf(totalsReach(start, bounds), Total::totalBytes).low, start.totalBytes);
    EXPECT_EQ(reachOf(totalsReach(start, bounds), Total::totalBytes).high, start.totalBytes + 200'000'000);
}

// Upload minutes at 2^26, where a single's unit is 8: each 5 minutes added
// round up to 8, beyond the exact sum.
TEST(RecordBounds, CoverSinglesRoundingUp) {
    TransferTotals totals;
    totals.uploads.minutes = 0x1p26f;
    const TransferTotals start = totals;
    RecordBounds bounds;
    const CompletedTransfer transfer{100, 5, 0, 1000};
    for (int i = 0; i < 1000; ++i) addTransferToBounds(bounds.uploads, transfer);
    for (int i = 0; i < 1000; ++i) {
        addCompletedTransfer(totals, Direction::upload, transfer);
        ASSERT_TRUE(withinReach(totals, start, bounds)) << "transfer " << i;
    }
    EXPECT_EQ(totals.uploads.minutes, 0x1p26f + 8000);
}

// The seconds carry in its three places: a transfer added alone, a run of
// whole times added at once, and a batch's bounds. Runs of seconds fields
// from 59 to 61, from starts at 58 and 59 seconds: where every field is one
// that one carry brings back below a minute (60 at most), the seconds never
// pass 59 one by one, every total met lies within the bounds' reach, and
// the run taken at once gives the totals one by one; a field of 61 can
// leave 60, and then neither the run nor the bounds' seconds take the batch.
TEST(RecordBounds, SecondsCarryAgreesWithTransfersAndBounds) {
    testing::Random random{4242};
    int taken = 0;
    int leftAMinute = 0;
    for (int round = 0; round < 2000; ++round) {
        const bool past60 = round % 4 == 3;
        TransferTotals start;
        start.uploads.seconds = static_cast<float>(58 + random.below(2));
        start.downloads.seconds = 58 + random.below(2);
        const Direction direction = round % 2 == 0 ? Direction::upload : Direction::download;
        const Total seconds = direction == Direction::upload ? Total::uploadSeconds : Total::downloadSeconds;
        std::vector<CompletedTransfer> transfers(1 + random.below(20));
        RecordBounds bounds;
        DirectionBounds& side = direction == Direction::upload ? bounds.uploads : bounds.downloads;
        for (CompletedTransfer& transfer : transfers) {
            const auto field = static_cast<float>(59 + random.below(past60 ? 3 : 2));
            transfer = {1000, static_cast<float>(random.below(3)), field, 1500};
            addTransferToBounds(side, transfer);
        }
        const bool withinOneCarry = side.greatestSeconds <= 60;
        ASSERT_EQ(side.wholeTimesOnly, withinOneCarry) << "round " << round;
        ASSERT_EQ(std::isfinite(reachOf(totalsReach(start, bounds), seconds).high), withinOneCarry)
            << "round " << round;
        TransferTotals oneByOne = start;
        for (const CompletedTransfer& transfer : transfers) {
            addCompletedTransfer(oneByOne, direction, transfer);
            const auto now = direction == Direction::upload ? static_cast<double>(oneByOne.uploads.seconds)
                                                            : oneByOne.downloads.seconds;
            if (!withinOneCarry) {
                leftAMinute += now > 59;
                continue;
            }
            ASSERT_LE(now, 59) << "round " << round;
            ASSERT_TRUE(testing::withinReach(oneByOne, start, bounds)) << "round " << round;
        }
        if (!withinOneCarry) continue;
        TransferTotals atOnce = start;
        ASSERT_TRUE(addWholeTimeRun(atOnce, direction, wholeTimeRunOf(side))) << "round " << round;
        for (const CompletedTransfer& transfer : transfers) addTransferRate(atOnce, direction, transfer.rate);
        ASSERT_EQ(changedTotals(atOnce, oneByOne), 0) << "round " << round;
        ++taken;
    }
    EXPECT_GT(taken, 1000);
    EXPECT_GT(leftAMinute, 10) << "a field of 61 does leave a minute where 60 never does";
}

}  // namespace
}  // namespace talwnd
