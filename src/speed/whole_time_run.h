#pragma once
// Completed transfers of one direction added all at once where their times
// are whole numbers: what the fold of a batch of records needs of them, and
// the way their sums stand for the additions one by one.

#include <cmath>
#include <cstdint>

#include "base/whole_part.h"
#include "log/transfer_totals.h"

namespace talwnd {

// A whole number from +0 on (not -0, whose sums could keep its sign).
inline bool wholeFromZero(double value) { return !std::signbit(value) && value == truncated(value); }

// Whether a transfer's times can be in a whole-time run: whole minutes from
// 0, and whole seconds that one carry brings back below a minute.
inline bool wholeTimes(const CompletedTransfer& transfer) {
    const auto minutes = static_cast<double>(transfer.minutes);
    const auto seconds = static_cast<double>(transfer.seconds);
    return wholeFromZero(minutes) && wholeFromZero(seconds) && seconds <= greatestOneCarrySeconds;
}

// Completed transfers of one direction, one after another, each with whole
// times (wholeTimes): their count and sums.
struct WholeTimeRun {
    std::uint32_t transfers = 0;
    std::int64_t byteSum = 0;
    double minuteSum = 0;
    double secondSum = 0;
};

// Adds such a run, all but its rates, where none of the sums that adding its
// transfers one by one makes would round: then it is their sum. False, with
// nothing changed, where that cannot be told.
bool addWholeTimeRun(TransferTotals& totals, Direction direction, const WholeTimeRun& run);
// The rate of a completed transfer, added as addCompletedTransfer adds it.
void addTransferRate(TransferTotals& totals, Direction direction, double rate);

}  // namespace talwnd
