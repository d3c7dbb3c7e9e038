#pragma once
// The refreshes of a redirected stream, where placing the cursor adds
// nothing and each line end is CR LF: a refresh is only its bytes, every
// figure's text and line end.

#include <string_view>

#include "log/transfer_totals.h"
#include "report/screen_summary.h"

namespace talwnd {

// The bytes of the refresh of these totals: the same bytes as writing the
// figures one by one. Valid until the next call.
std::string_view streamBytes(ScreenSummary& summary, const TransferTotals& totals);

}  // namespace talwnd
