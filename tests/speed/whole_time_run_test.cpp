#include "speed/whole_time_run.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "speed/record_bounds.h"
#include "support/random.h"
#include "support/within_reach.h"

namespace talwnd {
namespace {

// A run of whole-time transfers added at once, with its rates one by one,
// gives the totals of adding them one by one, bit for bit, from starts with
// any seconds from 0 to 59 and with minutes just below a single's 2^24; where
// a sum could round, or the start is not whole, it is refused and nothing
// changes.
TEST(WholeTimeRun, IsTheSumOfItsTransfers) {
    std::uint64_t state = 77;
    const auto draw = [&](std::uint64_t n) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return (state >> 33) % n;
    };
    const float startMinutes[] = {0, 12, 16'776'000, 16'777'200, 7.5f};
    int added = 0;
    int refused = 0;
    for (int round = 0; round < 400; ++round) {
        TransferTotals start;
        std::memset(static_cast<void*>(&start), 0, sizeof start);  // the padding too, for the comparisons below
        start.uploads.minutes = startMinutes[round % 5];
        start.uploads.seconds = static_cast<float>(draw(60));
        start.downloads.minutes = static_cast<double>(draw(100000));
        start.downloads.seconds = static_cast<double>(draw(60));
        start.uploads.bytes = static_cast<std::int32_t>(draw(4'000'000'000) - 2'000'000'000);
        const Direction direction = round % 2 ? Direction::upload : Direction::download;
        std::vector<CompletedTransfer> transfers(1 + draw(300));
        WholeTimeRun run;
        for (CompletedTransfer& transfer : transfers) {
            transfer = {static_cast<std::int32_t>(draw(10'000'000)), static_cast<float>(draw(100)),
                        static_cast<float>(draw(61)), static_cast<double>(draw(100000)) / 10};
            ++run.transfers;
            run.byteSum += transfer.bytes;
            run.minuteSum += static_cast<double>(transfer.minutes);
            run.secondSum += static_cast<double>(transfer.seconds);
        }
        TransferTotals oneByOne = start;
        for (const CompletedTransfer& transfer : transfers) addCompletedTransfer(oneByOne, direction, transfer);
        TransferTotals atOnce = start;
        if (!addWholeTimeRun(atOnce, direction, run)) {
            ++refused;
            EXPECT_EQ(std::memcmp(&atOnce, &start, sizeof start), 0) << "round " << round;
            continue;
        }
        ++added;
        for (const CompletedTransfer& transfer : transfers) addTransferRate(atOnce, direction, transfer.rate);
        ASSERT_EQ(std::memcmp(&atOnce, &oneByOne, sizeof atOnce), 0) << "round " << round;
    }
    EXPECT_GT(added, 250);
    EXPECT_GT(refused, 40);  // half-minute starts, and upload minutes that would pass 2^24
}

// The seconds carry in its three places: a transfer added alone, a run of
// whole times added at once, and a batch's bounds. Runs of seconds fields
// from 59 to 61, from starts at 58 and 59 seconds: where every field is one
// that one carry brings back below a minute (60 at most), the seconds never
// pass 59 one by one, every total met lies within the bounds' reach, and
// the run taken at once gives the totals one by one; a field of 61 can
// leave 60, and then neither the run nor the bounds' seconds take the batch.
TEST(WholeTimeRun, SecondsCarryAgreesWithTransfersAndBounds) {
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
