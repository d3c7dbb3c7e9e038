#pragma once
// The derived figures written out plainly from the totals, for tests to
// check the figure table's values against.

#include "log/stored_value.h"
#include "log/transfer_totals.h"

namespace talwnd::testing {

inline double uploadAverageRate(const TransferTotals& t) { return averageRate(t.uploads.rateSum, t.uploads.transfers); }
inline double downloadAverageRate(const TransferTotals& t) {
    return averageRate(t.downloads.rateSum, t.downloads.transfers);
}
inline double combinedTransfers(const TransferTotals& t) { return roundedSum(t.uploads.transfers, t.downloads.transfers); }
// A single widens exactly.
inline double combinedAborts(const TransferTotals& t) {
    return roundedSum(static_cast<double>(t.uploads.aborts), t.downloads.aborts);
}
inline double combinedAverageRate(const TransferTotals& t) {
    return combinedAverageOf(uploadAverageRate(t), downloadAverageRate(t));
}

}  // namespace talwnd::testing
