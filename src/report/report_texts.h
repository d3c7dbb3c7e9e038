#pragma once
// The fourteen figure texts that both report files are built from, made once
// from the final totals.

#include <initializer_list>
#include <string>
#include <string_view>

#include "log/transfer_totals.h"
#include "report/summary_figures.h"

namespace talwnd {

struct DirectionTexts {
    std::string transfers;  // at least 5 characters
    std::string bytes;      // at least 9
    std::string aborts;     // at least 3
    std::string average;    // at least 7, cut to one decimal
};

struct ReportTexts {
    DirectionTexts uploads;
    DirectionTexts downloads;
    DirectionTexts combined;
    std::string uploadTime;    // at least 9: minutes, ":", seconds
    std::string downloadTime;  // at least 9
};

ReportTexts buildReportTexts(const TransferTotals& totals);

// The report files' text of what a figure of the summary shows, without
// the spaces that pad it: "1501.6", of a time's "38:47" its minutes "38" or
// its seconds "47".
std::string_view reportTextOf(const ReportTexts& texts, FigureValue value);

// The pieces of a report line, one after another.
std::string joined(std::initializer_list<std::string_view> pieces);

}  // namespace talwnd
