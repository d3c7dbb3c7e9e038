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

CompletedTransfer timed(float minutes, float seconds) { return {0, minutes, seconds, 0}; }

TEST(TransferTotals, CarriesSecondsOncePerTransfer) {
    const struct {
        const char* name;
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
            addCompletedTransfer(totals, Direction::upload, timed(0, c.seconds[i]));
            addCompletedTransfer(totals, Direction::download, timed(0, c.seconds[i]));
        }
        EXPECT_EQ(totals.uploads.minutes, c.minutes) << c.name;
        EXPECT_EQ(totals.uploads.seconds, c.remainingSeconds) << c.name;
        EXPECT_EQ(totals.downloads.minutes, c.minutes) << c.name;
        EXPECT_EQ(totals.downloads.seconds, c.remainingSeconds) << c.name;
    }
}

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
        single = static_cast<float>(static_cast<double>(single) + static_cast<double>(0.1f));
        wide = wide + static_cast<double>(0.1f);
    }
    EXPECT_EQ(totals.uploads.minutes, single);
    EXPECT_EQ(totals.downloads.minutes, wide);
}

TEST(TransferTotals, DerivedFigures) {
    TransferTotals totals;
    resetTotals(totals);
    EXPECT_EQ(uploadAverageRate(totals), 0);
    EXPECT_EQ(combinedAverageRate(totals), 0);
    addCompletedTransfer(totals, Direction::upload, {100, 0, 1, 300});
    addCompletedTransfer(totals, Direction::upload, {200, 0, 1, 301});
    EXPECT_EQ(uploadAverageRate(totals), 300.5);
    EXPECT_EQ(downloadAverageRate(totals), 0);
    EXPECT_EQ(combinedAverageRate(totals), 150.25);
    addCompletedTransfer(totals, Direction::download, {50, 0, 1, 1000});
    EXPECT_EQ(combinedTransfers(totals), 3);
    EXPECT_EQ(combinedAverageRate(totals), (300.5 + 1000) / 2);
    EXPECT_EQ(totals.totalBytes, 350);
    countAbort(totals, Direction::upload);
    countAbort(totals, Direction::download);
    countAbort(totals, Direction::download);
    EXPECT_EQ(totals.uploads.aborts, 1.0f);
    EXPECT_EQ(totals.downloads.aborts, 2.0);
    EXPECT_EQ(combinedAborts(totals), 3);
    EXPECT_EQ(combinedTransfers(totals), 3);
    EXPECT_EQ(totals.totalBytes, 350);
}

TEST(TransferTotals, CombinedAverageIsHalvedBeforeItIsRounded) {
    TransferTotals totals;
    resetTotals(totals);
    addCompletedTransfer(totals, Direction::upload, {0, 0, 0, 9007199254740992.0});
    addCompletedTransfer(totals, Direction::download, {0, 0, 0, 1});
    // 2^53 + 1 needs 54 bits; rounded to double first it would lose the half.
    EXPECT_EQ(combinedAverageRate(totals), 4503599627370496.5);
}

TEST(TransferTotals, ByteSumsWrapAround) {
    TransferTotals totals;
    resetTotals(totals);
    addCompletedTransfer(totals, Direction::download, {2147483647, 0, 0, 0});
    addCompletedTransfer(totals, Direction::upload, {1, 0, 0, 0});
    EXPECT_EQ(totals.totalBytes, -2147483647 - 1);
    addCompletedTransfer(totals, Direction::download, {2, 0, 0, 0});
    EXPECT_EQ(totals.downloads.bytes, -2147483647);
}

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
    forEachTotal([&]<Total t>() { members.push_back(&totalIn<t>(totals)); });
    ASSERT_EQ(members.size(), totalCount);
    std::sort(members.begin(), members.end());
    EXPECT_EQ(std::adjacent_find(members.begin(), members.end()), members.end()) << "two totals share a member";
    for (const Direction direction : {Direction::upload, Direction::download}) {
        TransferTotals before;
        before.uploads.bytes = 5;
        before.downloads.bytes = 7;
        TransferTotals after = before;
        addCompletedTransfer(after, direction, {100, 2, 70, 1650.5});
        EXPECT_EQ(changedTotals(after, before), totalsChangedByTransfers(direction));
        before = after;
        countAbort(after, direction);
        EXPECT_EQ(changedTotals(after, before), totalsChangedByAborts(direction));
    }
    TransferTotals negativeZero;
    negativeZero.downloads.rateSum = -0.0;
    EXPECT_EQ(changedTotals(negativeZero, TransferTotals{}), totalBit(Total::downloadRateSum)) << "bits, not values";
}

}  // namespace
}  // namespace talwnd
