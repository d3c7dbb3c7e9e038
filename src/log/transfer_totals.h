#pragma once
// The running totals of one run, with the precisions the report figures
// depend on: upload aborts and time are single precision, the download ones
// double.

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "base/whole_part.h"

namespace talwnd {

enum class Direction : std::uint8_t { upload, download };

struct UploadTotals {
    double transfers = 0;
    std::int32_t bytes = 0;
    float aborts = 0;
    double rateSum = 0;
    float minutes = 0;
    float seconds = 0;
};

struct DownloadTotals {
    double transfers = 0;
    std::int32_t bytes = 0;
    double aborts = 0;
    double rateSum = 0;
    double minutes = 0;
    double seconds = 0;
};

struct TransferTotals {
    UploadTotals uploads;
    DownloadTotals downloads;
    std::int32_t totalBytes = 0;
};

// Every total, for the code that treats them all alike: which of them
// changed, how far each can move, whether two runs' totals are the same.
enum class Total : std::uint8_t {
    uploadTransfers,
    uploadBytes,
    uploadAborts,
    uploadRateSum,
    uploadMinutes,
    uploadSeconds,
    downloadTransfers,
    downloadBytes,
    downloadAborts,
    downloadRateSum,
    downloadMinutes,
    downloadSeconds,
    totalBytes,
};
inline constexpr std::size_t totalCount = 13;

// The total `t` of `totals` (const or not), as the variable itself.
template <Total t, class Totals>
constexpr auto& totalIn(Totals& totals) {
    if constexpr (t == Total::uploadTransfers) return totals.uploads.transfers;
    else if constexpr (t == Total::uploadBytes) return totals.uploads.bytes;
    else if constexpr (t == Total::uploadAborts) return totals.uploads.aborts;
    else if constexpr (t == Total::uploadRateSum) return totals.uploads.rateSum;
    else if constexpr (t == Total::uploadMinutes) return totals.uploads.minutes;
    else if constexpr (t == Total::uploadSeconds) return totals.uploads.seconds;
    else if constexpr (t == Total::downloadTransfers) return totals.downloads.transfers;
    else if constexpr (t == Total::downloadBytes) return totals.downloads.bytes;
    else if constexpr (t == Total::downloadAborts) return totals.downloads.aborts;
    else if constexpr (t == Total::downloadRateSum) return totals.downloads.rateSum;
    else if constexpr (t == Total::downloadMinutes) return totals.downloads.minutes;
    else if constexpr (t == Total::downloadSeconds) return totals.downloads.seconds;
    else return totals.totalBytes;
}

// Calls `visit.template operator()<t>()` for every total t, in the order above.
template <class Visit>
constexpr void forEachTotal(Visit&& visit) {
    [&]<std::size_t... t>(std::index_sequence<t...>) {
        (visit.template operator()<static_cast<Total>(t)>(), ...);
    }(std::make_index_sequence<totalCount>{});
}

namespace detail {

// Converts to whatever a member is, so that a struct's members can be counted.
struct AnyMember {
    template <class T>
    operator T() const;
};

template <class T, class... Members>
constexpr std::size_t memberCount() {
    if constexpr (requires { T{Members{}..., AnyMember{}}; }) return memberCount<T, Members..., AnyMember>();
    else return sizeof...(Members);
}

}  // namespace detail

static_assert(detail::memberCount<UploadTotals>() + detail::memberCount<DownloadTotals>() +
                      detail::memberCount<TransferTotals>() - 2 ==
                  totalCount,
              "every member of the totals has its Total and its place in totalIn");

// A set of totals, one bit for each.
using TotalSet = std::uint16_t;
constexpr TotalSet totalBit(Total t) { return static_cast<TotalSet>(1u << static_cast<unsigned>(t)); }
inline constexpr TotalSet everyTotal = static_cast<TotalSet>((1u << totalCount) - 1);

// The totals whose bits differ between the two. Bits, not values: 0 and -0
// differ, and so do two different not-a-numbers.
inline TotalSet changedTotals(const TransferTotals& now, const TransferTotals& before) {
    TotalSet changed = 0;
    forEachTotal([&]<Total t>() {
        using Value = std::remove_cvref_t<decltype(totalIn<t>(now))>;
        using Bits = std::conditional_t<sizeof(Value) == 8, std::uint64_t, std::uint32_t>;
        // Without a branch: which totals a refresh changes is rarely the same
        // as for the refresh before.
        const bool differs = std::bit_cast<Bits>(totalIn<t>(now)) != std::bit_cast<Bits>(totalIn<t>(before));
        changed = static_cast<TotalSet>(changed | static_cast<unsigned>(differs) << static_cast<unsigned>(t));
    });
    return changed;
}

struct CompletedTransfer {
    std::int32_t bytes = 0;
    float minutes = 0;
    float seconds = 0;
    double rate = 0;
};

void resetTotals(TransferTotals& totals);
void countAbort(TransferTotals& totals, Direction direction);
void addCompletedTransfer(TransferTotals& totals, Direction direction, CompletedTransfer transfer);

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

// Adds `count` completed transfers of one direction, `transferAt(i)` the
// i-th, as addCompletedTransfer adds them one by one; `run`, where given,
// is their WholeTimeRun, and then all but their rates may be added at once.
template <class TransferAt>
void addCompletedTransfers(TransferTotals& totals, Direction direction, std::uint32_t count,
                           const WholeTimeRun* run, TransferAt&& transferAt) {
    if (run != nullptr && addWholeTimeRun(totals, direction, *run)) {
        for (std::uint32_t i = 0; i < count; ++i) addTransferRate(totals, direction, transferAt(i).rate);
        return;
    }
    for (std::uint32_t i = 0; i < count; ++i) addCompletedTransfer(totals, direction, transferAt(i));
}

// The seconds carry: once a transfer is added, a direction's seconds above
// 59 give one minute, and 60 are taken off them, once per transfer, so that
// seconds fields above 59 can leave more than 59. Compared in the seconds'
// own precision.
inline constexpr int secondsPerMinute = 60;
template <class Time>
constexpr bool carriesAMinute(Time seconds) {
    return seconds > Time{secondsPerMinute - 1};
}

// From seconds 0 to 59, a seconds field from 0 up to this leaves them at 0
// to 59 again after its carry; a greater one can leave them above 59.
inline constexpr int greatestOneCarrySeconds = secondsPerMinute;

// Byte counts and their sums are taken modulo 2^32, in two's complement,
// without an overflow check.
constexpr std::int32_t wrappedBytes(std::int64_t sum) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(sum)));
}

// A whole number from +0 on (not -0, whose sums could keep its sign).
inline bool wholeFromZero(double value) { return !std::signbit(value) && value == truncated(value); }

// Whether a transfer's times can be in a WholeTimeRun: whole minutes from
// 0, and whole seconds that one carry brings back below a minute.
inline bool wholeTimes(const CompletedTransfer& transfer) {
    const auto minutes = static_cast<double>(transfer.minutes);
    const auto seconds = static_cast<double>(transfer.seconds);
    return wholeFromZero(minutes) && wholeFromZero(seconds) && seconds <= greatestOneCarrySeconds;
}

// The totals that adding a completed transfer and counting an abort change.
constexpr TotalSet totalsChangedByTransfers(Direction direction) {
    return direction == Direction::upload
               ? totalBit(Total::uploadTransfers) | totalBit(Total::uploadBytes) | totalBit(Total::uploadRateSum) |
                     totalBit(Total::uploadMinutes) | totalBit(Total::uploadSeconds) | totalBit(Total::totalBytes)
               : totalBit(Total::downloadTransfers) | totalBit(Total::downloadBytes) |
                     totalBit(Total::downloadRateSum) | totalBit(Total::downloadMinutes) |
                     totalBit(Total::downloadSeconds) | totalBit(Total::totalBytes);
}
constexpr TotalSet totalsChangedByAborts(Direction direction) {
    return direction == Direction::upload ? totalBit(Total::uploadAborts) : totalBit(Total::downloadAborts);
}

// A direction's average rate, rateSum / transfers, or 0 without transfers;
// the two directions' averages combined in their plain mean.
double averageRate(double rateSum, double transfers);
double combinedAverageOf(double uploadAverage, double downloadAverage);

}  // namespace talwnd
