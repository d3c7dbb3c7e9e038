/*
 * Compares running totals with computed bounds, uploads first, then downloads, then the overall
 * byte count. The first value out of bounds ends the comparison, and its message becomes the
 * result.
 */
#include "support/within_reach.h"

namespace talwnd::testing {
namespace {

// Both ends belong to the reach. A NaN fails both comparisons and so counts as outside.
bool within(double value, Reach reach) { return value >= reach.low && value <= reach.high; }

template <class Totals>
::testing::AssertionResult directionWithin(const char* direction, const Totals& totals, const DirectionReach& reach) {
    // Without transfers the average is taken as 0, since 0/0 would give a NaN that no reach
    // accepts. A rate sum of 4800 over 2 transfers gives 2400.
    const double average = totals.transfers == 0 ? 0 : totals.rateSum / totals.transfers;
    // Braces refuse to narrow an integer to double, hence the casts.
    const struct {
        const char* name;
        double value;
        Reach reach;
    } checks[] = {
        {"transfers", totals.transfers, reach.transfers},
        {"bytes", static_cast<double>(totals.bytes), reach.bytes},
        {"aborts", static_cast<double>(totals.aborts), reach.aborts},
        {"average", average, reach.average},
        {"minutes", static_cast<double>(totals.minutes), reach.minutes},
        {"seconds", static_cast<double>(totals.seconds), reach.seconds},
    };
    for (const auto& check : checks)
        if (!within(check.value, check.reach))
            return ::testing::AssertionFailure() << direction << " " << check.name << " " << check.value
                                                 << " outside [" << check.reach.low << ", " << check.reach.high << "]";
    return ::testing::AssertionSuccess();
}

}  // namespace

::testing::AssertionResult withinReach(const TransferTotals& totals, const TransferTotals& start,
                                       const RecordBounds& batch) {
    // A failed result is handed back unchanged, so the message naming the direction, value and
    // bounds reaches the test.
    if (auto up = directionWithin("upload", totals.uploads, uploadReach(start, batch)); !up) return up;
    if (auto down = directionWithin("download", totals.downloads, downloadReach(start, batch)); !down) return down;
    if (!within(totals.totalBytes, totalBytesReach(start, batch)))
        return ::testing::AssertionFailure() << "total bytes " << totals.totalBytes << " outside their reach";
    return ::testing::AssertionSuccess();
}

}  // namespace talwnd::testing
