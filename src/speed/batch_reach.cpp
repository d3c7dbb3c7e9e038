#include "speed/batch_reach.h"

#include "log/line_additions.h"

namespace talwnd {
namespace {

// The totals a batch can change, from its bounds; any line of it may add to
// those that lines add to by themselves, which the bounds leave unbounded.
TotalSet totalsChangedBy(const RecordBounds& batch) {
    TotalSet changed = totalsAddedByLines;
    for (const Direction direction : {Direction::upload, Direction::download}) {
        const DirectionBounds& side = direction == Direction::upload ? batch.uploads : batch.downloads;
        if (side.transfers != 0) changed |= totalsChangedByTransfers(direction);
        if (side.aborts != 0) changed |= totalsChangedByAborts(direction);
    }
    return changed;
}

// Sums of doubles round monotonically, and exactly for the counts.
Reach sumOf(Reach a, Reach b) { return {a.low + b.low, a.high + b.high}; }

// The plain mean of the direction averages, as the combined average's plain
// value makes it.
Reach meanOf(Reach up, Reach down) {
    constexpr double far = plainMeanLimit;
    if (!(up.low > -far && up.high < far && down.low > -far && down.high < far)) return unbounded;
    return {(up.low + down.low) / 2, (up.high + down.high) / 2};
}

// The least and greatest plain value of a figure over the batch, from what
// it shows.
Reach figureReach(FigureValue value, const TotalsReach& reach) {
    switch (value.kind) {
        case FigureKind::total: return reachOf(reach, value.total);
        case FigureKind::sum: return sumOf(reachOf(reach, value.total), reachOf(reach, value.secondTerm));
        case FigureKind::average:
            return value.direction == Direction::upload ? reach.uploadAverage : reach.downloadAverage;
        case FigureKind::meanOfAverages: return meanOf(reach.uploadAverage, reach.downloadAverage);
    }
    return unbounded;
}

}  // namespace

bool prepareForBatch(ScreenSummary& summary, const TransferTotals& start, const RecordBounds& batch) {
    const TotalsReach reach = totalsReach(start, batch);
    // A figure whose totals stay those of the waiting refresh is not looked
    // at in any case, whatever is known of its length.
    const TotalSet moving = changedTotals(start, summary.latest) | totalsChangedBy(batch);
    FigureSet looked = 0;
    for (std::size_t f = 0; f < screenFigureCount; ++f) {
        const FigureValue value = screenFigures[f].value;
        if ((moving & totalsShownBy(value)) == 0) continue;
        const Reach values = figureReach(value, reach);
        if (!(values.low > summary.waitingLow[f] && values.high < summary.waitingHigh[f]))
            looked |= FigureSet{1} << f;
    }
    summary.lookedAt = looked;
    return looked == 0;
}

}  // namespace talwnd
