#include "speed/record_bounds.h"

#include <algorithm>
#include <cmath>

namespace talwnd {
namespace {

Reach widened(Reach reach, double by) { return {reach.low - by, reach.high + by}; }

// Byte counts summed as integers: every sum within the batch lies between
// these. Where both wrap to 32 bits alike (they lie within one span of 2^32
// from -2^31 on), every sum between them does too.
Reach integerReach(std::int64_t start, std::int64_t takenOff, std::int64_t added) {
    constexpr std::int64_t span = std::int64_t{1} << 32;
    const std::int64_t low = start + takenOff;
    const std::int64_t high = start + added;
    const std::int64_t past = low - INT32_MIN;
    const std::int64_t wraps = past / span - (past % span < 0 ? 1 : 0);  // rounded down
    const std::int64_t wrappedHigh = high - wraps * span;
    if (wrappedHigh > INT32_MAX) return unbounded;
    return {static_cast<double>(low - wraps * span), static_cast<double>(wrappedHigh)};
}

Reach bytesReach(std::int32_t start, const DirectionBounds& batch) {
    return integerReach(start, batch.bytesTakenOff, batch.bytesAdded);
}

bool isUnbounded(Reach reach) { return reach.high == unbounded.high; }

// Each running average is a weighted mean of the one before the batch (with
// the weight of its transfers) and of the batch's rates, so it lies between
// the least and the greatest of them. Each of the batch's n sums is rounded
// by at most half a unit in its last place, and a sum over i + n0 transfers
// is at most i + n0 times the greatest of those magnitudes: the sums' errors
// move the average by at most n · 2^-53 of it, and the quotient's rounding by
// 2^-53 more. 2^-30 of it covers that for any batch below 2^20 lines, and the
// plain quotient as well as the extended one; the absolute term covers
// subnormal quotients.
Reach averageReach(double rateSum, double transfers, const DirectionBounds& batch) {
    const double before = transfers == 0 ? 0 : rateSum / transfers;
    if (batch.transfers == 0) return {before, before};
    const Reach hull = {std::min(before, batch.leastRate), std::max(before, batch.greatestRate)};
    const double magnitude = std::max({std::fabs(before), std::fabs(batch.leastRate), std::fabs(batch.greatestRate)});
    return widened(hull, magnitude * 0x1p-30 + 0x1p-1000);
}

// Fields whose seconds one carry brings back below a minute (0 to 60) keep a
// direction's seconds below 60 or where they were, and carry at most one
// minute per transfer.
bool plainSeconds(const DirectionBounds& batch) {
    return batch.leastSeconds >= 0 && batch.greatestSeconds <= greatestOneCarrySeconds;
}

// Minutes only grow where no field is negative. Each of at most two additions
// a transfer rounds up by at most 2^-24 of the sum (a single's precision, and
// less in a double): n · 2^-20 more than the exact sum covers them.
template <class Time>
Reach minutesReach(Time start, const DirectionBounds& batch) {
    const auto minutes = static_cast<double>(start);
    if (batch.transfers == 0) return {minutes, minutes};
    if (!(minutes >= 0 && batch.leastMinutes >= 0 && plainSeconds(batch))) return unbounded;
    const double exact = minutes + batch.minuteSum + batch.transfers;  // a carry each at most
    return {minutes, exact * (1 + batch.transfers * 0x1p-20)};
}

// With plain seconds fields, a sum that carries comes back to above -1 (59
// less a minute) when the minute is taken off, and one that does not stays
// where it is: the seconds stay between -1 and the greater of 59 and where
// they started. Below 100 the roundings of a single move them by less than
// 2^-15 a transfer.
template <class Time>
Reach secondsReach(Time start, const DirectionBounds& batch) {
    constexpr double lastSecond = secondsPerMinute - 1;
    const auto seconds = static_cast<double>(start);
    if (batch.transfers == 0) return {seconds, seconds};
    if (!(plainSeconds(batch) && seconds > -100 && seconds < 100)) return unbounded;
    return {std::min(seconds, lastSecond - secondsPerMinute), std::max(seconds, lastSecond) + 1};
}

// The reaches of one direction's totals, the rate sum's left unbounded: no
// figure shows it, and its average has a reach of its own.
template <class Totals>
void directionReach(TotalsReach& reach, const Totals& start, const DirectionBounds& batch, Total transfers,
                    Total bytes, Total aborts, Total minutes, Total seconds) {
    const auto set = [&](Total total, Reach value) { reach.totals[static_cast<std::size_t>(total)] = value; };
    const auto abortsBefore = static_cast<double>(start.aborts);
    set(transfers, {start.transfers, start.transfers + batch.transfers});
    set(bytes, bytesReach(start.bytes, batch));
    set(aborts, {abortsBefore, abortsBefore + batch.aborts});
    set(minutes, minutesReach(start.minutes, batch));
    set(seconds, secondsReach(start.seconds, batch));
}

double greatestMagnitude(double least, double greatest) { return std::max(std::fabs(least), std::fabs(greatest)); }

double greatestMagnitude(float least, float greatest) {
    return greatestMagnitude(static_cast<double>(least), static_cast<double>(greatest));
}

// Each transfer moves the rate sum by at most the greatest rate, the seconds
// by the greatest seconds field and a minute, the minutes by the greatest minutes
// field and 1; roundings add less than a part in 2^20 to that.
template <class Totals>
bool directionFoldsWithoutOverflow(const Totals& start, const DirectionBounds& batch) {
    if (batch.transfers == 0) return true;
    const double n = batch.transfers;
    const double rateSum = std::fabs(start.rateSum) + n * greatestMagnitude(batch.leastRate, batch.greatestRate);
    const double minutes = std::fabs(static_cast<double>(start.minutes)) +
                           n * (greatestMagnitude(batch.leastMinutes, batch.greatestMinutes) + 1);
    const double seconds = std::fabs(static_cast<double>(start.seconds)) +
                           n * (greatestMagnitude(batch.leastSeconds, batch.greatestSeconds) + secondsPerMinute);
    return rateSum < 0x1p1000 && minutes < 0x1p100 && seconds < 0x1p100;  // far below a single's 2^128
}

}  // namespace

TotalsReach totalsReach(const TransferTotals& start, const RecordBounds& batch) {
    TotalsReach reach;
    reach.totals.fill(unbounded);
    directionReach(reach, start.uploads, batch.uploads, Total::uploadTransfers, Total::uploadBytes,
                   Total::uploadAborts, Total::uploadMinutes, Total::uploadSeconds);
    directionReach(reach, start.downloads, batch.downloads, Total::downloadTransfers, Total::downloadBytes,
                   Total::downloadAborts, Total::downloadMinutes, Total::downloadSeconds);
    reach.uploadAverage = averageReach(start.uploads.rateSum, start.uploads.transfers, batch.uploads);
    reach.downloadAverage = averageReach(start.downloads.rateSum, start.downloads.transfers, batch.downloads);
    const bool directionsWrap = isUnbounded(reachOf(reach, Total::uploadBytes)) ||
                                isUnbounded(reachOf(reach, Total::downloadBytes));
    reach.totals[static_cast<std::size_t>(Total::totalBytes)] =
        directionsWrap ? unbounded
                       : integerReach(std::int64_t{start.uploads.bytes} + start.downloads.bytes,
                                      batch.uploads.bytesTakenOff + batch.downloads.bytesTakenOff,
                                      batch.uploads.bytesAdded + batch.downloads.bytesAdded);
    return reach;
}

bool foldsWithoutOverflow(const TransferTotals& start, const RecordBounds& batch) {
    return directionFoldsWithoutOverflow(start.uploads, batch.uploads) &&
           directionFoldsWithoutOverflow(start.downloads, batch.downloads);
}

}  // namespace talwnd
