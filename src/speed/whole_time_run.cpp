#include "speed/whole_time_run.h"

#include <type_traits>

#include "log/stored_value.h"

namespace talwnd {
namespace {

// One by one, each transfer carries at most one minute and leaves the
// seconds from 0 to 59: the seconds are the running
// sum's remainder by 60 and the carried minutes its quotient. Whole numbers
// below 2^24 in a single, 2^53 in a double, are exact, so no sum rounds
// below those, and the sums of the run are those of adding it one by one.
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
    direction.transfers += run.transfers;
    direction.bytes = wrappedBytes(direction.bytes + run.byteSum);
    direction.minutes = static_cast<Time>(minutesAfter);
    direction.seconds = static_cast<Time>(secondsAfter - secondsPerMinute * carried);
    totalBytes = wrappedBytes(std::int64_t{direction.bytes} + otherBytes);
    return true;
}

}  // namespace

bool addWholeTimeRun(TransferTotals& totals, Direction direction, const WholeTimeRun& run) {
    if (direction == Direction::upload)
        return addWholeTimes(totals.uploads, totals.totalBytes, totals.downloads.bytes, run);
    return addWholeTimes(totals.downloads, totals.totalBytes, totals.uploads.bytes, run);
}

void addTransferRate(TransferTotals& totals, Direction direction, double rate) {
    double& sum = direction == Direction::upload ? totals.uploads.rateSum : totals.downloads.rateSum;
    storeSum(sum, sum, rate, Step::addTransfer);
}

}  // namespace talwnd
