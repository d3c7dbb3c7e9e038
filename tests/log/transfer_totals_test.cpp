/*
 * Checks the arithmetic that adds transfers and aborts to the totals of each direction, down to
 * rounding, wrapping and overflow. Most tests start from cleared totals, add a few hand-picked
 * transfers and compare with exact equality, since a tolerance would hide the differences in
 * precision they look for. The later tests compare the description of the totals with what adding
 * really changes, and the adding of a whole run with adding its transfers singly. There the
 * comparison is by bits, so even the sign of a zero counts.
 */
#include "log/transfer_totals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/failure.h"

namespace talwnd {
namespace {

// Bytes and rate stay zero, so only the time fields can move the totals.
CompletedTransfer timed(float minutes, float seconds) { return {0, minutes, seconds, 0}; }

// At most one minute is carried for each transfer, so the seconds may stay above 59. Three times
// 0:99 goes 99 to 1:39, then 138 to 2:78, then 177 to 3:117. Exactly 60 seconds does carry, giving
// 1:00.
TEST(TransferTotals, CarriesSecondsOncePerTransfer) {
    const struct {
        const char* name;
        // Entries not given are zero, and `count` says how many of the three are added.
        float seconds[3];
        int count;
        double minutes, remainingSeconds;
    } cases[] = {
        {"0:45 and 0:30", {45, 30}, 2, 1, 15},
        {"0:59 and 0:59", {59, 59}, 2, 1, 58},
        {"0:59 alone", {59}, 1, 0, 59},
        {"0:60 alone", {60}, 1, 1, 0},
        {"three times 0:99", {99, 99, 99}, 3, 3, 117},
    };
    for (const auto& c : cases) {
        TransferTotals totals;
        resetTotals(totals);
        for (int i = 0; i < c.count; ++i) {
            // Both directions get the same times, because their time fields differ in precision
            // and the carry has to agree in both.
            addCompletedTransfer(totals, Direction::upload, timed(0, c.seconds[i]));
            addCompletedTransfer(totals, Direction::download, timed(0, c.seconds[i]));
        }
        EXPECT_EQ(totals.uploads.minutes, c.minutes) << c.name;
        EXPECT_EQ(totals.uploads.seconds, c.remainingSeconds) << c.name;
        EXPECT_EQ(totals.downloads.minutes, c.minutes) << c.name;
        EXPECT_EQ(totals.downloads.seconds, c.remainingSeconds) << c.name;
    }
}

// Upload minutes are kept as a float and download minutes as a double, so equal transfers can give
// unequal sums. Three times 0.1f comes to about 0.3000000119 for uploads and 0.3000000045 for
// downloads.
TEST(TransferTotals, KeepsUploadTimeInSinglePrecision) {
    TransferTotals totals;
    resetTotals(totals);
    for (int i = 0; i < 3; ++i) {
        addCompletedTransfer(totals, Direction::upload, timed(0.1f, 0));
        addCompletedTransfer(totals, Direction::download, timed(0.1f, 0));
    }
    // Each sum is rounded to the precision of its field when stored.
    float single = 0;
    double wide = 0;
    for (int i = 0; i < 3; ++i) {
        // The sum is formed in double and narrowed after each addition; narrowing only once at the
        // end would model a different calculation.
        single = static_cast<float>(static_cast<double>(single) + static_cast<double>(0.1f));
        wide = wide + static_cast<double>(0.1f);
    }
    EXPECT_EQ(totals.uploads.minutes, single);
    EXPECT_EQ(totals.downloads.minutes, wide);
}

double uploadAverage(const TransferTotals& t) { return averageRate(t.uploads.rateSum, t.uploads.transfers); }
double downloadAverage(const TransferTotals& t) { return averageRate(t.downloads.rateSum, t.downloads.transfers); }

// The mean is taken over both directions even when one has no transfers: 300.5 and 0 give 150.25,
// not 300.5. A direction without transfers averages 0 instead of dividing by zero. Aborts are
// counted apart and leave the bytes at 350.
TEST(TransferTotals, AveragesAndTheirMean) {
    TransferTotals totals;
    resetTotals(totals);
    EXPECT_EQ(uploadAverage(totals), 0);
    EXPECT_EQ(combinedAverageOf(uploadAverage(totals), downloadAverage(totals)), 0);
    addCompletedTransfer(totals, Direction::upload, {100, 0, 1, 300});
    addCompletedTransfer(totals, Direction::upload, {200, 0, 1, 301});
    EXPECT_EQ(uploadAverage(totals), 300.5);
    EXPECT_EQ(downloadAverage(totals), 0);
    EXPECT_EQ(combinedAverageOf(uploadAverage(totals), downloadAverage(totals)), 150.25);
    addCompletedTransfer(totals, Direction::download, {50, 0, 1, 1000});
    EXPECT_EQ(combinedAverageOf(uploadAverage(totals), downloadAverage(totals)), (300.5 + 1000) / 2);
    EXPECT_EQ(totals.totalBytes, 350);
    countAbort(totals, Direction::upload);
    countAbort(totals, Direction::download);
    countAbort(totals, Direction::download);
    EXPECT_EQ(totals.uploads.aborts, 1.0f);
    EXPECT_EQ(totals.downloads.aborts, 2.0);
    EXPECT_EQ(totals.totalBytes, 350);
}

TEST(TransferTotals, CombinedAverageIsHalvedBeforeItIsRounded) {
    TransferTotals totals;
    resetTotals(totals);
    addCompletedTransfer(totals, Direction::upload, {0, 0, 0, 9007199254740992.0});
    addCompletedTransfer(totals, Direction::download, {0, 0, 0, 1});
    // 2^53 + 1 needs 54 bits; rounded to double first it would lose the half.
    EXPECT_EQ(combinedAverageOf(uploadAverage(totals), downloadAverage(totals)), 4503599627370496.5);
}

// The direction's bytes and the common total wrap separately. The upload of 1 takes only
// `totalBytes` past the top, to -2147483648; the download of 2 then takes the download bytes from
// 2147483647 to -2147483647.
TEST(TransferTotals, ByteSumsWrapAround) {
    TransferTotals totals;
    resetTotals(totals);
    addCompletedTransfer(totals, Direction::download, {2147483647, 0, 0, 0});
    addCompletedTransfer(totals, Direction::upload, {1, 0, 0, 0});
    EXPECT_EQ(totals.totalBytes, -2147483647 - 1);
    addCompletedTransfer(totals, Direction::download, {2, 0, 0, 0});
    EXPECT_EQ(totals.downloads.bytes, -2147483647);
}

// One rate of 1.7e308 still fits a double, but the sum of two, 3.4e308, does not. The second
// addition has to throw a `Failure` rather than leave an infinity in the sum.
TEST(TransferTotals, RateSumBeyondTheDoubleRangeEndsTheRun) {
    TransferTotals totals;
    resetTotals(totals);
    addCompletedTransfer(totals, Direction::download, {0, 0, 0, 1.7e308});
    try {
        addCompletedTransfer(totals, Direction::download, {0, 0, 0, 1.7e308});
        FAIL() << "no overflow";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.text, FailureText::overflow);
    }
}

// Every total of the description is a member of its own, and what adding a
// transfer and counting an abort change is what the description says they
// change: a batch's changed totals and a figure's totals are made from it.
TEST(TransferTotals, EachTotalIsDescribedOnce) {
    TransferTotals totals;
    std::vector<const void*> members;
    // Only the addresses matter here. They are sorted because `adjacent_find` compares neighbours
    // only, so a member named twice must end up side by side.
    forEachTotal([&]<Total t>() { members.push_back(&totalIn<t>(totals)); });
    ASSERT_EQ(members.size(), totalCount);
    std::sort(members.begin(), members.end());
    EXPECT_EQ(std::adjacent_find(members.begin(), members.end()), members.end()) << "two totals share a member";
    for (const Direction direction : {Direction::upload, Direction::download}) {
        TransferTotals before;
        before.uploads.bytes = 5;
        before.downloads.bytes = 7;
        TransferTotals after = before;
        // The figures are chosen so that each field they touch really changes. 2 minutes 70 adds 3
        // minutes and leaves 10 seconds, while 60 seconds would carry fully, leave the seconds at
        // 0 and so hide their change.
        addCompletedTransfer(after, direction, {100, 2, 70, 1650.5});
        EXPECT_EQ(changedTotals(after, before), totalsChangedByTransfers(direction));
        // Moving the starting point up leaves the abort as the only difference.
        before = after;
        countAbort(after, direction);
        EXPECT_EQ(changedTotals(after, before), totalsChangedByAborts(direction));
    }
    TransferTotals negativeZero;
    // As values -0.0 and 0.0 are equal; only the sign bit tells them apart.
    negativeZero.downloads.rateSum = -0.0;
    EXPECT_EQ(changedTotals(negativeZero, TransferTotals{}), totalBit(Total::downloadRateSum)) << "bits, not values";
}

// A run of whole-time transfers added at once, with its rates one by one,
// gives the totals of adding them one by one, bit for bit, from starts with
// any seconds from 0 to 59 and with minutes just below a single's 2^24; where
// a sum could round, or the start is not whole, it is refused and nothing
// changes. Given the run, addCompletedTransfers gives them in either case.
TEST(WholeTimeRun, IsTheSumOfItsTransfers) {
    std::uint64_t state = 77;
    // A fixed seed repeats the same rounds on every run. The upper 31 bits of the state are used,
    // as the low bits of such a generator repeat after short periods.
    const auto draw = [&](std::uint64_t n) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return (state >> 33) % n;
    };
    // A float holds each whole number up to 2^24, 16'777'216. 16'777'200 is 16 below that, so a
    // few upload minutes pass it, while 0 and 12 stay far away. 7.5 is the start that is not
    // whole; it meets an upload in 40 of the 400 rounds.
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
        // The subtraction wraps in unsigned arithmetic and the cast brings it back to a signed
        // count: a draw of 0 gives -2'000'000'000.
        start.uploads.bytes = static_cast<std::int32_t>(draw(4'000'000'000) - 2'000'000'000);
        const Direction direction = round % 2 ? Direction::upload : Direction::download;
        std::vector<CompletedTransfer> transfers(1 + draw(300));
        WholeTimeRun run;
        // Seconds go up to 60, not 59. From a start of at most 59 the sum is at most 119, so the
        // single carry always brings it below 60 again, and the order of the transfers does not
        // matter to the time. Up to 300 transfers of nearly 10'000'000 bytes can also take the
        // byte sums past 32 bits.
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
        TransferTotals byRun = start;
        // The run comes with a way to fetch each transfer by its index, which supplies the rates
        // that the run's sums leave out.
        addCompletedTransfers(byRun, direction, run.transfers, &run, [&](std::uint32_t i) { return transfers[i]; });
        ASSERT_EQ(std::memcmp(&byRun, &oneByOne, sizeof byRun), 0) << "round " << round;
        TransferTotals atOnce = start;
        if (!addWholeTimeRun(atOnce, direction, run)) {
            ++refused;
            EXPECT_EQ(std::memcmp(&atOnce, &start, sizeof start), 0) << "round " << round;
            continue;
        }
        ++added;
        // Rates are tenths, which binary cannot hold exactly, so their sum depends on the order.
        // They are added in the order used for `oneByOne`, or the bits could differ.
        for (const CompletedTransfer& transfer : transfers) addTransferRate(atOnce, direction, transfer.rate);
        ASSERT_EQ(std::memcmp(&atOnce, &oneByOne, sizeof atOnce), 0) << "round " << round;
    }
    EXPECT_GT(added, 250);
    EXPECT_GT(refused, 40);  // half-minute starts, and upload minutes that would pass 2^24
}

}  // namespace
}  // namespace talwnd
