#include "log/transfer_totals.h"

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "log/stored_value.h"

namespace talwnd {
namespace {


// Byte sums wrap around in two's complement, without an overflow check.
std::int32_t wrappingSum(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

template <class Totals>
void addTo(Totals& direction, std::int32_t& totalBytes, std::int32_t otherBytes,
           CompletedTransfer transfer) {
    constexpr Step step = Step::addTransfer;
    direction.bytes = wrappingSum(direction.bytes, transfer.bytes);
    using Time = decltype(direction.minutes);
    storeSum(direction.transfers, direction.transfers, 1.0, step);
    totalBytes = wrappingSum(direction.bytes, otherBytes);
    // A single minutes or seconds value is exact in either precision.
    storeSum(direction.minutes, direction.minutes, static_cast<Time>(transfer.minutes), step);
    storeSum(direction.seconds, direction.seconds, static_cast<Time>(transfer.seconds), step);
    if (direction.seconds > Time{59}) {  // a comparison is exact in any precision
        storeSum(direction.seconds, direction.seconds, Time{-60}, step);
        storeSum(direction.minutes, direction.minutes, Time{1}, step);
    }
    storeSum(direction.rateSum, direction.rateSum, transfer.rate, step);
}

// Seconds from 0 to 59 with a field from 0 to 60 added pass 59 exactly when
// they reach 60, and come back to 0 to 59 with 60 taken off: one by one the
// seconds are the sum's remainder by 60 and the carried minutes its
// quotient. Whole numbers below 2^24 in a single, 2^53 in a double, are
// exact, so no sum rounds below those, and the sums of the run are those of
// adding it one by one.
template <class Totals>
bool addWholeTimes(Totals& direction, std::int32_t& totalBytes, std::int32_t otherBytes, const WholeTimeRun& run) {
    using Time = decltype(direction.minutes);
    constexpr double exactBelow = std::is_same_v<Time, float> ? 0x1p24 : 0x1p53;
    const auto minutes = static_cast<double>(direction.minutes);
    const auto seconds = static_cast<double>(direction.seconds);
    if (!(wholeFromZero(minutes) && wholeFromZero(seconds) && seconds <= 59)) return false;
    const double secondsAfter = seconds + run.secondSum;  // whole numbers far below 2^53
    const double carried = floored(secondsAfter / 60);
    const double minutesAfter = minutes + run.minuteSum + carried;
    if (!(minutesAfter < exactBelow && direction.transfers + run.transfers < 0x1p53)) return false;
    direction.transfers += run.transfers;
    direction.bytes = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(static_cast<std::int64_t>(direction.bytes) + run.byteSum));  // wraps as the sums do
    direction.minutes = static_cast<Time>(minutesAfter);
    direction.seconds = static_cast<Time>(secondsAfter - 60 * carried);
    totalBytes = wrappingSum(direction.bytes, otherBytes);
    return true;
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

bool addWholeTimeRun(TransferTotals& totals, Direction direction, const WholeTimeRun& run) {
    if (direction == Direction::upload)
        return addWholeTimes(totals.uploads, totals.totalBytes, totals.downloads.bytes, run);
    return addWholeTimes(totals.downloads, totals.totalBytes, totals.uploads.bytes, run);
}

void addTransferRate(TransferTotals& totals, Direction direction, double rate) {
    double& sum = direction == Direction::upload ? totals.uploads.rateSum : totals.downloads.rateSum;
    storeSum(sum, sum, rate, Step::addTransfer);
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
