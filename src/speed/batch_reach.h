#pragma once
// What a batch of records can do to the summary's figures on a display that
// is seen only when it is brought up to date: the figures whose text's
// length no refresh of the batch can change are passed over in it, and a
// batch that changes none folds into its last refresh.

#include "log/transfer_totals.h"
#include "report/screen_summary.h"
#include "speed/record_bounds.h"

namespace talwnd {

// Before a batch of records whose refreshes deferFigures will make, from the
// totals `start` before it: each figure's plain values over the batch lie
// within its reach, and where that lies between the values known to keep
// the length of its waiting text, no refresh of the batch can change the
// figure's length. Such figures are not looked at in the batch
// (summary.lookedAt), as they would be passed over anyway. True where that
// holds for all of them: then no refresh of the batch writes anything, and
// its last one alone leaves the summary as all of them would.
bool prepareForBatch(ScreenSummary& summary, const TransferTotals& start, const RecordBounds& batch);

}  // namespace talwnd
