#pragma once
// Whether totals met while a batch of records is folded lie within the reach
// that the batch's bounds give from the totals before it.

#include <gtest/gtest.h>

#include "log/transfer_totals.h"
#include "speed/record_bounds.h"

namespace talwnd::testing {

::testing::AssertionResult withinReach(const TransferTotals& totals, const TransferTotals& start,
                                       const RecordBounds& batch);

}  // namespace talwnd::testing
