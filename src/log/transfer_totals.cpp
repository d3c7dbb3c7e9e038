#include "log/transfer_totals.h"

#include <cstdint>

#include "log/stored_value.h"

namespace talwnd {
namespace {

template <class Totals>
void addTo(Totals& direction, std::int32_t& totalBytes, std::int32_t otherBytes,
           CompletedTransfer transfer) {
    constexpr Step step = Step::addTransfer;
    direction.bytes = wrappedBytes(std::int64_t{direction.bytes} + transfer.bytes);
    using Time = decltype(direction.minutes);
    storeSum(direction.transfers, direction.transfers, 1.0, step);
    totalBytes = wrappedBytes(std::int64_t{direction.bytes} + otherBytes);
    // A single minutes or seconds value is exact in either precision.
    storeSum(direction.minutes, direction.minutes, static_cast<Time>(transfer.minutes), step);
    storeSum(direction.seconds, direction.seconds, static_cast<Time>(transfer.seconds), step);
    if (carriesAMinute(direction.seconds)) {
        storeSum(direction.seconds, direction.seconds, Time{-secondsPerMinute}, step);
        storeSum(direction.minutes, direction.minutes, Time{1}, step);
    }
    storeSum(direction.rateSum, direction.rateSum, transfer.rate, step);
}

template <class Totals>
void countOne(Totals& direction) {
    using Count = decltype(direction.aborts);
    storeSum(direction.aborts, direction.aborts, Count{1}, Step::countAbort);
}

}  // namespace

void resetTotals(TransferTotals& totals) { totals = TransferTotals{}; }

void countAbort(TransferTotals& totals, Direction direction) {
    if (direction == Direction::upload) countOne(totals.uploads);
    else countOne(totals.downloads);
}

void addCompletedTransfer(TransferTotals& totals, Direction direction, CompletedTransfer transfer) {
    if (direction == Direction::upload)
        addTo(totals.uploads, totals.totalBytes, totals.downloads.bytes, transfer);
    else
        addTo(totals.downloads, totals.totalBytes, totals.uploads.bytes, transfer);
}

// The quotient of a finite sum by a count of at least 1 always fits a double.
double averageRate(double rateSum, double transfers) {
    if (transfers == 0) return 0;
    return roundedQuotient(rateSum, transfers);
}

double uploadAverageRate(const TransferTotals& totals) {
    return averageRate(totals.uploads.rateSum, totals.uploads.transfers);
}

double downloadAverageRate(const TransferTotals& totals) {
    return averageRate(totals.downloads.rateSum, totals.downloads.transfers);
}

double combinedTransfers(const TransferTotals& totals) {
    return roundedSum(totals.uploads.transfers, totals.downloads.transfers);
}

double combinedAborts(const TransferTotals& totals) {
    return roundedSum(static_cast<double>(totals.uploads.aborts), totals.downloads.aborts);  // a single widens exactly
}

// Summed and halved in extended, rounded once.
double combinedAverageOf(double uploadAverage, double downloadAverage) {
    return meanOfTwo(uploadAverage, downloadAverage);
}

double combinedAverageRate(const TransferTotals& totals) {
    return combinedAverageOf(uploadAverageRate(totals), downloadAverageRate(totals));
}

}  // namespace talwnd
