#pragma once
// The summary as one JSON object, for scripts: each figure's value and the
// text the report files show for it, or the failure that ended the run.
// Every text is ASCII.

#include <string>
#include <string_view>

#include "log/transfer_totals.h"
#include "report/report_texts.h"

namespace talwnd {

// {"date": "MM-DD-YYYY", "uploads": {...}, "downloads": {...},
// "total": {...}, "failure": null} on one line, and a line end. Each figure
// is {"value": N, "text": "T"}: N the figure's value, an integer's as an
// integer, else the shortest text that reads back to the same double (a
// single widened exactly), null where it is not finite; T its text in the
// report files without padding, or its number text where it has none there.
// The members are the figure table's rows, in its order. `texts` are those
// of `totals`.
std::string jsonSummary(const TransferTotals& totals, const ReportTexts& texts, std::string_view date);

// {"failure": {"text": "Overflow", "location": "0002:0040"}} and a line end.
std::string jsonFailure(std::string_view text, std::string_view location);

}  // namespace talwnd
