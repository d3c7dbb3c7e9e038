#include "log/transfer_totals.h"

#include <cstdint>
#include <type_traits>

#include "base/whole_part.h"
#include "log/stored_value.h"

namespace talwnd {
namespace {

// How a completed transfer is added to its direction's totals, in parts, so
// that a run of them added at once (addWholeTimes) states no part again.

// Its bytes, or a run's sum of them: sums modulo 2^32 do not depend on how
// they are grouped. The total bytes are made anew from both directions'.
template <class Totals>
void addBytes(Totals& direction, std::int32_t& totalBytes, std::int32_t otherBytes, std::int64_t bytes) {
    direction.bytes = wrappedBytes(std::int64_t{direction.bytes} + bytes);
    totalBytes = wrappedBytes(std::int64_t{direction.bytes} + otherBytes);
}

// One transfer more, or a run's count: a whole sum below 2^53 is exact, so
// the run's sum is that of counting its transfers one by one.
template <class Totals>
void countTransfers(Totals& direction, std::uint32_t transfers) {
    storeSum(direction.transfers, direction.transfers, static_cast<double>(transfers), Step::addTransfer);
}

// Its minutes and seconds, and then the seconds carry.
template <class Totals>
void addTimes(Totals& direction, float minutes, float seconds) {
    constexpr Step step = Step::addTransfer;
    using Time = decltype(direction.minutes);
    // A single minutes or seconds value is exact in either precision.
    storeSum(direction.minutes, direction.minutes, static_cast<Time>(minutes), step);
    storeSum(direction.seconds, direction.seconds, static_cast<Time>(seconds), step);
    if (carriesAMinute(direction.seconds)) {
        storeSum(direction.seconds, direction.seconds, Time{-secondsPerMinute}, step);
        storeSum(direction.minutes, direction.minutes, Time{1}, step);
    }
}

template <class Totals>
void addRate(Totals& direction, double rate) {
    storeSum(direction.rateSum, direction.rateSum, rate, Step::addTransfer);
}

template <class Totals>
void addTo(Totals& direction, std::int32_t& totalBytes, std::int32_t otherBytes, CompletedTransfer transfer) {
    addBytes(direction, totalBytes, otherBytes, transfer.bytes);
    countTransfers(direction, 1);
    addTimes(direction, transfer.minutes, transfer.seconds);
    addRate(direction, transfer.rate);
}

// A run's times, as addTimes adds them one by one. From whole times from 0
// with seconds below a minute, each transfer carries at most one minute and
// leaves the seconds from 0 to 59: the seconds are the running sum's
// remainder by 60 and the carried minutes its quotient. Whole numbers below
// 2^24 in a single, 2^53 in a double, are exact, so no sum rounds below
// those, and the sums of the run are those of adding it one by one.
template <class Totals>
bool addWholeTimes(Totals& direction, std::int32_t& totalBytes, std::int32_t otherBytes, const WholeTimeRun& run) {
    using Time = decltype(direction.minutes);
    constexpr double exactBelow = std::is_same_v<Time, float> ? 0x1p24 : 0x1p53;
    const auto minutes = static_cast<double>(direction.minutes);
    const auto seconds = static_cast<double>(direction.seconds);
    if (!(wholeFromZero(minutes) && wholeFromZero(seconds) && !carriesAMinute(seconds))) return false;
    const double secondsAfter = seconds + run.secondSum;  // whole numbers far below 2^53
    const double carried = floored(secondsAfter / secondsPerMinute);
    const double minutesAfter = minutes + run.minuteSum + carried;
    if (!(minutesAfter < exactBelow && direction.transfers + run.transfers < 0x1p53)) return false;
    addBytes(direction, totalBytes, otherBytes, run.byteSum);
    countTransfers(direction, run.transfers);
    direction.minutes = static_cast<Time>(minutesAfter);
    direction.seconds = static_cast<Time>(secondsAfter - secondsPerMinute * carried);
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
    if (direction == Direction::upload) addRate(totals.uploads, rate);
    else addRate(totals.downloads, rate);
}

// The quotient of a finite sum by a count of at least 1 always fits a double.
double averageRate(double rateSum, double transfers) {
    if (transfers == 0) return 0;
    return roundedQuotient(rateSum, transfers);
}

// Summed and halved in extended, rounded once.
double combinedAverageOf(double uploadAverage, double downloadAverage) {
    return meanOfTwo(uploadAverage, downloadAverage);
}


}  // namespace talwnd
