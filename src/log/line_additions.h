#pragma once
// What a line adds to the totals by itself, wherever the scan stands, as
// against the aborts and transfers that the scan's place decides
// (stepScan): for each total counted so, a count of lines. A line's own
// additions are applied at its start, before its abort and its transfer;
// they change totals of their own, which no abort or transfer changes, so a
// run of lines' additions gathered and applied at once gives the totals of
// applying them line by line. The scan on several threads gathers and
// applies them through these functions alone, without naming any count.

#include <cstdint>
#include <tuple>
#include <type_traits>

#include "base/failure.h"
#include "log/log_line.h"
#include "log/stored_value.h"
#include "log/transfer_totals.h"

namespace talwnd {

// Lines that add one to the total t each.
template <Total t>
struct LineCount {
    std::uint32_t lines = 0;
};

// One LineCount for each total that a line adds to by itself.
using LineAdditions = std::tuple<>;

// The totals that lines add to by themselves.
inline constexpr TotalSet totalsAddedByLines = []<Total... t>(std::tuple<LineCount<t>...>*) {
    return static_cast<TotalSet>((TotalSet{0} | ... | totalBit(t)));
}(static_cast<LineAdditions*>(nullptr));

// What the line adds by itself.
inline LineAdditions lineAdditionsOf(const LogLine&) { return {}; }

// Adds the additions of more lines to `sum`.
inline void gatherLineAdditions(LineAdditions& sum, const LineAdditions& more) {
    std::apply(
        [&](auto&... sums) { std::apply([&](const auto&... added) { ((sums.lines += added.lines), ...); }, more); },
        sum);
}

namespace detail {

// One by one, as the lines come: a single count stops growing at 2^24.
// Adding one to a count never overflows, so the step is never reported.
template <Total t>
void countLines(TransferTotals& totals, LineCount<t> count) {
    auto& total = totalIn<t>(totals);
    using Count = std::remove_cvref_t<decltype(total)>;
    for (std::uint32_t i = 0; i < count.lines; ++i) storeSum(total, total, Count{1}, Step::countAbort);
}

}  // namespace detail

// Applies the additions of a line, or of a run of lines, to the totals.
inline void addLineAdditions(TransferTotals& totals, const LineAdditions& additions) {
    std::apply([&](const auto&... counts) { (detail::countLines(totals, counts), ...); }, additions);
}

}  // namespace talwnd
