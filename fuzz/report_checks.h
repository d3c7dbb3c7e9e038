#pragma once
// What the report texts and the history block made from a scan's totals must
// look like, piece by piece.

#include <string_view>

#include "log/transfer_totals.h"
#include "report/report_texts.h"

namespace talwnd::fuzz {

// Every text has its minimum width, the layout of a number text of its kind
// (the averages cut to one decimal, the times "minutes:seconds"), and the
// counts and byte totals stand for the figures themselves.
void checkReportTexts(const ReportTexts& texts, const TransferTotals& totals);

// `file` is a history file that was empty before one block was appended:
// 19 lines, each ended by CR LF, the frame's fixed pieces in place and the
// report texts between the labels.
void checkHistoryBlock(std::string_view file, const ReportTexts& texts, std::string_view date);

}  // namespace talwnd::fuzz
