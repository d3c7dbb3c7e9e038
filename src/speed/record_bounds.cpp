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

// Fields whose seconds lie between 0 and 60 keep a direction's seconds below
// 60 or where they were, and carry at most one minute per transfer.
bool plainSeconds(const DirectionBounds& batch) { return batch.leastSeconds >= 0 && batch.greatestSeconds <= 60; }

// Minutes only grow where no field is negative. Each of at most two additions
// a transfer rounds up by at most 2^-24 of the sum (a single's precision, and
// less in a double): n · 2^-20 more than the exact sum covers them.
template <class Time>
Reach minutesReach(Time start, const DirectionBounds& batch) {
    const auto minutes = static_cast<double>(start);
    if (batch.transfers == 0) return {minutes, minutes};
    if (!(minutes >= 0 && batch.leastMinutes >= 0 && plainSeconds(batch))) return unbounded;
    const double exact = minutes + batch.minuteSum + batch.transfers;  // the carries included
    return {minutes, exact * (1 + batch.transfers * 0x1p-20)};
}

// With plain seconds fields, a sum above 59 comes back to above -1 when 60
// are taken off, and one at most 59 stays where it is: the seconds stay
// between -1 and the greater of 59 and where they started. Below 100 the
// roundings of a single move them by less than 2^-15 a transfer.
template <class Time>
Reach secondsReach(Time start, const DirectionBounds& batch) {
    const auto seconds = static_cast<double>(start);
    if (batch.transfers == 0) return {seconds, seconds};
    if (!(plainSeconds(batch) && seconds > -100 && seconds < 100)) return unbounded;
    return {std::min(seconds, -1.0), std::max(seconds, 59.0) + 1};
}

template <class Totals>
DirectionReach reachOf(const Totals& start, const DirectionBounds& batch) {
    const auto aborts = static_cast<double>(start.aborts);
    return {
        .transfers = {start.transfers, start.transfers + batch.transfers},
        .bytes = bytesReach(start.bytes, batch),
        .aborts = {aborts, aborts + batch.aborts},
        .average = averageReach(start.rateSum, start.transfers, batch),
        .minutes = minutesReach(start.minutes, batch),
        .seconds = secondsReach(start.seconds, batch),
    };
}

double greatestMagnitude(double least, double greatest) { return std::max(std::fabs(least), std::fabs(greatest)); }

double greatestMagnitude(float least, float greatest) {
    return greatestMagnitude(static_cast<double>(least), static_cast<double>(greatest));
}

// Each transfer moves the rate sum by at most the greatest rate, the seconds
// by the greatest seconds field and 60, the minutes by the greatest minutes
// field and 1; roundings add less than a part in 2^20 to that.
template <class Totals>
bool directionFoldsWithoutOverflow(const Totals& start, const DirectionBounds& batch) {
    if (batch.transfers == 0) return true;
    const double n = batch.transfers;
    const double rateSum = std::fabs(start.rateSum) + n * greatestMagnitude(batch.leastRate, batch.greatestRate);
    const double minutes = std::fabs(static_cast<double>(start.minutes)) +
                           n * (greatestMagnitude(batch.leastMinutes, batch.greatestMinutes) + 1);
    const double seconds = std::fabs(static_cast<double>(start.seconds)) +
                           n * (greatestMagnitude(batch.leastSeconds, batch.greatestSeconds) + 60);
    return rateSum < 0x1p1000 && minutes < 0x1p100 && seconds < 0x1p100;  // far below a single's 2^128
}

}  // namespace

DirectionReach uploadReach(const TransferTotals& start, const RecordBounds& batch) {
    return reachOf(start.uploads, batch.uploads);
}

DirectionReach downloadReach(const TransferTotals& start, const RecordBounds& batch) {
    return reachOf(start.downloads, batch.downloads);
}

Reach totalBytesReach(const TransferTotals& start, const RecordBounds& batch) {
    if (isUnbounded(bytesReach(start.uploads.bytes, batch.uploads)) ||
        isUnbounded(bytesReach(start.downloads.bytes, batch.downloads)))
        return unbounded;
    return integerReach(std::int64_t{start.uploads.bytes} + start.downloads.bytes,
                        batch.uploads.bytesTakenOff + batch.downloads.bytesTakenOff,
                        batch.uploads.bytesAdded + batch.downloads.bytesAdded);
}

bool foldsWithoutOverflow(const TransferTotals& start, const RecordBounds& batch) {
    return directionFoldsWithoutOverflow(start.uploads, batch.uploads) &&
           directionFoldsWithoutOverflow(start.downloads, batch.downloads);
}

}  // namespace talwnd
