#include "log/transfer_totals.h"

#include <cstdint>

#include "log/extended.h"
#include "log/stored_value.h"

namespace talwnd {
namespace {

const Extended one = fromInteger(1);
const Extended two = fromInteger(2);
const Extended fiftyNine = fromInteger(59);
const Extended sixty = fromInteger(60);

// Byte sums wrap around in two's complement, without an overflow check.
std::int32_t wrappingSum(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

template <class Totals>
void addTo(Totals& direction, std::int32_t& totalBytes, std::int32_t otherBytes,
           CompletedTransfer transfer) {
    constexpr Step step = Step::addTransfer;
    direction.bytes = wrappingSum(direction.bytes, transfer.bytes);
    store(direction.transfers, add(extendedOf(direction.transfers), one), step);
    totalBytes = wrappingSum(direction.bytes, otherBytes);
    store(direction.minutes, add(extendedOf(direction.minutes), fromSingle(transfer.minutes)), step);
    store(direction.seconds, add(extendedOf(direction.seconds), fromSingle(transfer.seconds)), step);
    if (compare(extendedOf(direction.seconds), fiftyNine) > 0) {
        store(direction.seconds, subtract(extendedOf(direction.seconds), sixty), step);
        store(direction.minutes, add(extendedOf(direction.minutes), one), step);
    }
    store(direction.rateSum, add(extendedOf(direction.rateSum), fromDouble(transfer.rate)), step);
}

template <class Totals>
void countOne(Totals& direction) {
    store(direction.aborts, add(extendedOf(direction.aborts), one), Step::countAbort);
}

// rateSum / transfers, or 0 without transfers. The quotient of a finite sum
// by a count of at least 1 always fits a double.
template <class Totals>
double averageRate(const Totals& direction) {
    if (direction.transfers == 0) return 0;
    return toDouble(divide(fromDouble(direction.rateSum), fromDouble(direction.transfers)));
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

double uploadAverageRate(const TransferTotals& totals) { return averageRate(totals.uploads); }
double downloadAverageRate(const TransferTotals& totals) { return averageRate(totals.downloads); }

double combinedTransfers(const TransferTotals& totals) {
    return toDouble(add(fromDouble(totals.uploads.transfers), fromDouble(totals.downloads.transfers)));
}

double combinedAborts(const TransferTotals& totals) {
    return toDouble(add(fromSingle(totals.uploads.aborts), fromDouble(totals.downloads.aborts)));
}

// The plain mean of the two averages: summed and halved in extended, rounded
// once.
double combinedAverageRate(const TransferTotals& totals) {
    const Extended sum = add(fromDouble(uploadAverageRate(totals)), fromDouble(downloadAverageRate(totals)));
    return toDouble(divide(sum, two));
}

}  // namespace talwnd
