/*
 * Computes the reach of the batch once, then checks each total and both averages against it,
 * reporting the first one that falls outside.
 */
#include "support/within_reach.h"

namespace talwnd::testing {
namespace {

// Both ends belong to the reach; a NaN is outside any.
bool within(double value, Reach reach) { return value >= reach.low && value <= reach.high; }

}  // namespace

::testing::AssertionResult withinReach(const TransferTotals& totals, const TransferTotals& start,
                                       const RecordBounds& batch) {
    const TotalsReach reach = totalsReach(start, batch);
    ::testing::AssertionResult held = ::testing::AssertionSuccess();
    forEachTotal([&]<Total t>() {
        const auto value = static_cast<double>(totalIn<t>(totals));
        const Reach total = reachOf(reach, t);
        // Once a check has failed, `held` is false and later totals are skipped, so the first
        // message survives.
        if (held && !within(value, total))
            held = ::testing::AssertionFailure() << "total " << static_cast<int>(t) << " " << value << " outside ["
                                                 << total.low << ", " << total.high << "]";
    });
    // Averages need their own check: a sum of 200 in [100, 200] and a count of 1 in [1, 2] both
    // pass, yet their quotient may not. No transfers count as average 0, avoiding 0 / 0.
    const auto average = [](double rateSum, double transfers) { return transfers == 0 ? 0 : rateSum / transfers; };
    if (held && !within(average(totals.uploads.rateSum, totals.uploads.transfers), reach.uploadAverage))
        return ::testing::AssertionFailure() << "the upload average outside its reach";
    if (held && !within(average(totals.downloads.rateSum, totals.downloads.transfers), reach.downloadAverage))
        return ::testing::AssertionFailure() << "the download average outside its reach";
    return held;
}

}  // namespace talwnd::testing
