#pragma once
// The figures' texts in the report files, made once from the final totals
// as each figure's row says (summary_figures.h).

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "log/transfer_totals.h"
#include "report/frame_text.h"
#include "report/summary_figures.h"

namespace talwnd {

struct ReportTexts {
    // For each row of the figure table, its report text with its padding: a
    // time's on its minutes' row, nothing on its seconds'; a figure without
    // a report text has its number text.
    std::array<std::string, figureCount> padded;
};

ReportTexts buildReportTexts(const TransferTotals& totals);

// The text of the table's row `figure` without the spaces that pad it, as
// JSON shows it: "1501.6", of a time's "38:47" its minutes "38" or its
// seconds "47".
std::string_view reportTextOf(const ReportTexts& texts, std::size_t figure);

// The rows whose report texts stand on the frame's row `row`, in the order
// of their screen columns: a time once, for its minutes.
template <FrameRow row>
inline constexpr auto reportFiguresOn = [] {
    constexpr auto standsOnRow = [](const Figure& figure) {
        return figure.screen.order != 0 && figure.screen.row == row &&
               figure.report.kind != ReportKind::secondsOfTime && figure.report.kind != ReportKind::none;
    };
    constexpr std::size_t count = [&] {
        std::size_t n = 0;
        for (const Figure& figure : figureRows) n += standsOnRow(figure) ? 1 : 0;
        return n;
    }();
    std::array<std::size_t, count> rows{};
    std::size_t placed = 0;
    for (int column = insideFirstColumn; column <= insideLastColumn; ++column)
        for (std::size_t i = 0; i < figureCount; ++i)
            if (standsOnRow(figureRows[i]) && figureRows[i].screen.column == column) rows[placed++] = i;
    return rows;
}();

// The padded report texts that stand on the frame's row `row`, in the order
// of reportFiguresOn.
template <FrameRow row>
auto reportTextsOn(const ReportTexts& texts) {
    constexpr auto rows = reportFiguresOn<row>;
    std::array<std::string_view, rows.size()> onRow{};
    for (std::size_t i = 0; i < rows.size(); ++i) onRow[i] = texts.padded[rows[i]];
    return onRow;
}

// The pieces of a report line, one after another.
std::string joined(std::initializer_list<std::string_view> pieces);

}  // namespace talwnd
