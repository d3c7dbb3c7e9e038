#pragma once
// What one batch of records can do to the totals, gathered by the worker that
// made the batch: for each direction, how many completed transfers it adds,
// the least and greatest of their fields, and how many aborts it can count.
// From these and the totals before the batch, each total's reach: the least
// and greatest value it takes while the batch is folded. The display uses
// them to tell whether any figure can change its length within the batch.

#include <array>
#include <cstdint>
#include <limits>

#include "log/transfer_totals.h"

namespace talwnd {

struct DirectionBounds {
    std::uint32_t transfers = 0;
    std::uint32_t aborts = 0;        // at most this many counted
    std::int64_t bytesAdded = 0;     // the sum of the positive byte counts
    std::int64_t bytesTakenOff = 0;  // the sum of the negative ones
    double leastRate = std::numeric_limits<double>::infinity();
    double greatestRate = -std::numeric_limits<double>::infinity();
    double minuteSum = 0;
    float leastMinutes = std::numeric_limits<float>::infinity();
    float greatestMinutes = -std::numeric_limits<float>::infinity();
    float leastSeconds = std::numeric_limits<float>::infinity();
    float greatestSeconds = -std::numeric_limits<float>::infinity();
    double secondSum = 0;
    bool wholeTimesOnly = true;  // every transfer's times can be in a WholeTimeRun
};

struct RecordBounds {
    DirectionBounds uploads;
    DirectionBounds downloads;
};

// Every line that is neither a skip nor an abort line is added as a completed
// transfer, wherever it stands.
inline void addTransferToBounds(DirectionBounds& bounds, const CompletedTransfer& transfer) {
    ++bounds.transfers;
    if (transfer.bytes >= 0) bounds.bytesAdded += transfer.bytes;
    else bounds.bytesTakenOff += transfer.bytes;
    if (transfer.rate < bounds.leastRate) bounds.leastRate = transfer.rate;
    if (transfer.rate > bounds.greatestRate) bounds.greatestRate = transfer.rate;
    bounds.minuteSum += static_cast<double>(transfer.minutes);
    bounds.secondSum += static_cast<double>(transfer.seconds);
    if (transfer.minutes < bounds.leastMinutes) bounds.leastMinutes = transfer.minutes;
    if (transfer.minutes > bounds.greatestMinutes) bounds.greatestMinutes = transfer.minutes;
    if (transfer.seconds < bounds.leastSeconds) bounds.leastSeconds = transfer.seconds;
    if (transfer.seconds > bounds.greatestSeconds) bounds.greatestSeconds = transfer.seconds;
    bounds.wholeTimesOnly = bounds.wholeTimesOnly && wholeTimes(transfer);
}

// The batch's transfers of one direction as a run of whole times, where
// wholeTimesOnly says they are one.
inline WholeTimeRun wholeTimeRunOf(const DirectionBounds& bounds) {
    return {bounds.transfers, bounds.bytesAdded + bounds.bytesTakenOff, bounds.minuteSum, bounds.secondSum};
}

// A closed range of values; `unbounded` where nothing narrower is known.
struct Reach {
    double low;
    double high;
};

inline constexpr Reach unbounded{-std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};

// The reach of every total, as doubles, and of each direction's average
// rate (the rate sum over the transfers, 0 without them).
struct TotalsReach {
    std::array<Reach, totalCount> totals;
    Reach uploadAverage;
    Reach downloadAverage;
};

constexpr Reach reachOf(const TotalsReach& reach, Total total) { return reach.totals[static_cast<std::size_t>(total)]; }

// The reach over the batch from the totals `start` before it. A total's
// bytes whose sums may wrap within the batch are unbounded, and so are the
// total bytes where a direction's may, or their own sum may.
TotalsReach totalsReach(const TransferTotals& start, const RecordBounds& batch);
// Whether the batch's transfers surely fold without an overflow: its sums
// stay far inside their variables' range.
bool foldsWithoutOverflow(const TransferTotals& start, const RecordBounds& batch);

}  // namespace talwnd
