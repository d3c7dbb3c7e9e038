#pragma once
// The summary's figures, one table with one row for each: what it shows, its
// JSON member, its field on the screen and its text in the report files.
// The screen, the report texts, the JSON object and what a batch of records
// can do to the screen are all made from it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <utility>

#include "log/stored_value.h"
#include "log/transfer_totals.h"
#include "report/frame_text.h"
#include "text/numeric_field.h"

namespace talwnd {

// What a figure shows: one of the totals, the sum of two, a direction's
// average rate (its rate sum over its transfers, 0 without them), or the
// plain mean of the two directions' averages.
enum class FigureKind : std::uint8_t { total, sum, average, meanOfAverages };

struct FigureValue {
    FigureKind kind;
    Total total;          // the total; a sum's first term
    Total secondTerm;     // a sum's
    Direction direction;  // an average's

    friend constexpr bool operator==(const FigureValue&, const FigureValue&) = default;
};

constexpr FigureValue shows(Total total) { return {FigureKind::total, total, {}, {}}; }
constexpr FigureValue sumOf(Total first, Total second) { return {FigureKind::sum, first, second, {}}; }
constexpr FigureValue averageOf(Direction direction) { return {FigureKind::average, {}, {}, direction}; }
inline constexpr FigureValue meanOfAverages{FigureKind::meanOfAverages, {}, {}, {}};

constexpr Total rateSumOf(Direction direction) {
    return direction == Direction::upload ? Total::uploadRateSum : Total::downloadRateSum;
}
constexpr Total transfersOf(Direction direction) {
    return direction == Direction::upload ? Total::uploadTransfers : Total::downloadTransfers;
}

// The totals a figure is made from.
constexpr TotalSet totalsShownBy(FigureValue value) {
    switch (value.kind) {
        case FigureKind::total: return totalBit(value.total);
        case FigureKind::sum: return totalBit(value.total) | totalBit(value.secondTerm);
        case FigureKind::average: return totalBit(rateSumOf(value.direction)) | totalBit(transfersOf(value.direction));
        case FigureKind::meanOfAverages:
            return totalsShownBy(averageOf(Direction::upload)) | totalsShownBy(averageOf(Direction::download));
    }
    return everyTotal;
}

// The type a figure's value is held in, which decides its texts (the
// exponent letter among others): a total's own, and double for the others.
template <FigureValue value>
using FigureType = std::conditional_t<
    value.kind == FigureKind::total,
    std::remove_cvref_t<decltype(totalIn<value.total>(std::declval<const TransferTotals&>()))>, double>;

// The figure's value as a double, which holds every total exactly, with
// `average(direction)` giving a direction's average rate.
template <FigureValue value, class DirectionAverage>
double figureValue(const TransferTotals& totals, DirectionAverage&& average) {
    if constexpr (value.kind == FigureKind::total) {
        return static_cast<double>(totalIn<value.total>(totals));
    } else if constexpr (value.kind == FigureKind::sum) {
        return roundedSum(static_cast<double>(totalIn<value.total>(totals)),
                          static_cast<double>(totalIn<value.secondTerm>(totals)));
    } else if constexpr (value.kind == FigureKind::average) {
        return average(value.direction);
    } else {
        return combinedAverageOf(average(Direction::upload), average(Direction::download));
    }
}

constexpr double rateSumIn(const TransferTotals& totals, Direction direction) {
    return direction == Direction::upload ? totals.uploads.rateSum : totals.downloads.rateSum;
}
constexpr double transfersIn(const TransferTotals& totals, Direction direction) {
    return direction == Direction::upload ? totals.uploads.transfers : totals.downloads.transfers;
}

template <FigureValue value>
double figureValue(const TransferTotals& totals) {
    return figureValue<value>(totals, [&](Direction direction) {
        return averageRate(rateSumIn(totals, direction), transfersIn(totals, direction));
    });
}

// Where a figure stands on the screen, in the order of writing: the figure
// written `order`-th (from 1) is placed at `row` and `column`, `lead` is
// written there, and then the figure's field. Order 0: not on the screen.
struct ScreenField {
    int order;
    FrameRow row;
    int column;
    std::string_view lead;
    NumericFieldFormat format;
};

inline constexpr ScreenField notOnScreen{0, FrameRow::blank, 0, "", {}};

// A figure's text in the report files: its number text padded on the left
// to `width`; an average's then cut to one decimal; a time's is its minutes'
// text, ":" and its seconds' without their leading blanks, padded, on the
// minutes' row, and the seconds' row names no text of its own. A figure
// without a report text has its number text alone for JSON.
enum class ReportKind : std::uint8_t { none, number, cutToOneDecimal, time, secondsOfTime };

struct ReportText {
    ReportKind kind;
    std::size_t width;
    Total seconds;  // a time's
};

constexpr ReportText numberText(std::size_t width) { return {ReportKind::number, width, {}}; }
constexpr ReportText cutToOneDecimal(std::size_t width) { return {ReportKind::cutToOneDecimal, width, {}}; }
constexpr ReportText timeWith(Total seconds) { return {ReportKind::time, 9, seconds}; }
inline constexpr ReportText secondsOfTime{ReportKind::secondsOfTime, 0, {}};
inline constexpr ReportText noReportText{ReportKind::none, 0, {}};

struct Figure {
    std::string_view group;  // the JSON object's member it stands in
    std::string_view name;   // its own member's name there
    FigureValue value;
    ScreenField screen;
    ReportText report;
};

// The rows in the JSON object's order, group by group.
inline constexpr auto figureRows = std::to_array<Figure>({
    {"uploads", "transfers", shows(Total::uploadTransfers), {1, FrameRow::uploads, 16, "", countFormat},
     numberText(5)},
    {"uploads", "bytes", shows(Total::uploadBytes), {3, FrameRow::uploads, 31, "", byteFormat}, numberText(9)},
    {"uploads", "aborts", shows(Total::uploadAborts), {5, FrameRow::uploads, 51, "", abortFormat}, numberText(3)},
    {"uploads", "average_bps", averageOf(Direction::upload), {7, FrameRow::uploads, 65, "", rateFormat},
     cutToOneDecimal(7)},
    {"uploads", "minutes", shows(Total::uploadMinutes), {13, FrameRow::time, 29, "", minutesFormat},
     timeWith(Total::uploadSeconds)},
    {"uploads", "seconds", shows(Total::uploadSeconds), {14, FrameRow::time, 35, ":", secondsFormat},
     secondsOfTime},
    {"downloads", "transfers", shows(Total::downloadTransfers), {2, FrameRow::downloads, 16, "", countFormat},
     numberText(5)},
    {"downloads", "bytes", shows(Total::downloadBytes), {4, FrameRow::downloads, 31, "", byteFormat},
     numberText(9)},
    {"downloads", "aborts", shows(Total::downloadAborts), {6, FrameRow::downloads, 51, "", abortFormat},
     numberText(3)},
    {"downloads", "average_bps", averageOf(Direction::download), {8, FrameRow::downloads, 65, "", rateFormat},
     cutToOneDecimal(7)},
    {"downloads", "minutes", shows(Total::downloadMinutes), {15, FrameRow::time, 50, "", minutesFormat},
     timeWith(Total::downloadSeconds)},
    {"downloads", "seconds", shows(Total::downloadSeconds), {16, FrameRow::time, 56, ":", secondsFormat},
     secondsOfTime},
    {"total", "transfers", sumOf(Total::uploadTransfers, Total::downloadTransfers),
     {9, FrameRow::total, 16, "", countFormat}, numberText(5)},
    {"total", "bytes", shows(Total::totalBytes), {10, FrameRow::total, 31, "", byteFormat}, numberText(9)},
    {"total", "aborts", sumOf(Total::uploadAborts, Total::downloadAborts), {11, FrameRow::total, 51, "", abortFormat},
     numberText(3)},
    {"total", "average_bps", meanOfAverages, {12, FrameRow::total, 65, "", rateFormat}, cutToOneDecimal(7)},
});

inline constexpr std::size_t figureCount = figureRows.size();

// Calls `visit.template operator()<i>()` for every row i in the table's
// order, with i a constant.
template <class Visit>
void forEachFigureRow(Visit&& visit) {
    [&]<std::size_t... i>(std::index_sequence<i...>) {
        (visit.template operator()<i>(), ...);
    }(std::make_index_sequence<figureCount>{});
}

// The row that shows `value`; figureCount where none does.
constexpr std::size_t figureShowing(FigureValue value) {
    for (std::size_t i = 0; i < figureCount; ++i)
        if (figureRows[i].value == value) return i;
    return figureCount;
}

// The row of the time whose seconds are `seconds`' row; figureCount where
// none names them.
constexpr std::size_t timeOfSeconds(std::size_t seconds) {
    for (std::size_t i = 0; i < figureCount; ++i)
        if (figureRows[i].report.kind == ReportKind::time && shows(figureRows[i].report.seconds) == figureRows[seconds].value)
            return i;
    return figureCount;
}

inline constexpr std::size_t screenFigureCount = [] {
    std::size_t count = 0;
    for (const Figure& figure : figureRows) count += figure.screen.order != 0 ? 1 : 0;
    return count;
}();

// The rows of the screen's figures in the order they are written.
inline constexpr std::array<Figure, screenFigureCount> screenFigures = [] {
    std::array<Figure, screenFigureCount> written{};
    for (const Figure& figure : figureRows)
        if (figure.screen.order > 0 && static_cast<std::size_t>(figure.screen.order) <= screenFigureCount)
            written[static_cast<std::size_t>(figure.screen.order - 1)] = figure;
    return written;
}();

// Calls `visit.template operator()<f>()` for every screen figure f in the
// order of writing, with f a constant, so that each figure's own code is
// made inline.
template <class Visit>
void forEachScreenFigure(Visit&& visit) {
    [&]<std::size_t... f>(std::index_sequence<f...>) {
        (visit.template operator()<f>(), ...);
    }(std::make_index_sequence<screenFigureCount>{});
}

// The width of a field whose figure fits.
constexpr int fieldWidth(NumericFieldFormat format) {
    return format.integerPositions + (format.decimals != 0 ? format.decimals + 1 : 0);
}

namespace detail {

constexpr bool eachValueShownOnce() {
    for (std::size_t i = 0; i < figureCount; ++i)
        if (figureShowing(figureRows[i].value) != i) return false;
    return true;
}

// A group's members stand together, so that each group is one object.
constexpr bool groupsStandTogether() {
    for (std::size_t i = 1; i < figureCount; ++i)
        for (std::size_t j = 0; j + 1 < i; ++j)
            if (figureRows[j].group == figureRows[i].group && figureRows[i - 1].group != figureRows[i].group) return false;
    return true;
}

constexpr bool eachWriteOrderOnce() {
    for (int order = 1; order <= static_cast<int>(screenFigureCount); ++order) {
        int rows = 0;
        for (const Figure& figure : figureRows) rows += figure.screen.order == order ? 1 : 0;
        if (rows != 1) return false;
    }
    return true;
}

// A figure on the screen has a report text, one that is not has none; the
// seconds of a time are those of one time's row, and a time names the
// seconds of a row that stand in it.
constexpr bool reportTextsComplete() {
    for (std::size_t i = 0; i < figureCount; ++i) {
        const Figure& figure = figureRows[i];
        if ((figure.screen.order != 0) != (figure.report.kind != ReportKind::none)) return false;
        if (figure.report.kind == ReportKind::secondsOfTime && timeOfSeconds(i) == figureCount) return false;
        if (figure.report.kind == ReportKind::time) {
            const std::size_t seconds = figureShowing(shows(figure.report.seconds));
            if (seconds == figureCount || figureRows[seconds].report.kind != ReportKind::secondsOfTime) return false;
        }
    }
    return true;
}

// Each field, its lead included, lies inside the frame between the end of
// the label before it and the label after it, and apart from the other
// fields of its row.
constexpr bool fieldsKeepClearOfLabels() {
    for (const Figure& figure : screenFigures) {
        const ScreenField& field = figure.screen;
        const int first = field.column;
        const int last = field.column + static_cast<int>(field.lead.size()) + fieldWidth(field.format) - 1;
        int clearFrom = insideFirstColumn;
        int clearTo = insideLastColumn;
        for (const PlacedLabel& label : labelsOn(field.row)) {
            const int labelEnd = label.column + static_cast<int>(label.text.size()) - 1;
            if (labelEnd < first && labelEnd + 1 > clearFrom) clearFrom = labelEnd + 1;
            if (label.column > first && label.column - 1 < clearTo) clearTo = label.column - 1;
        }
        if (labelsOn(field.row).empty() || first < clearFrom || last > clearTo) return false;
        for (const Figure& other : screenFigures) {
            const ScreenField& otherField = other.screen;
            if (&other == &figure || otherField.row != field.row) continue;
            const int otherLast =
                otherField.column + static_cast<int>(otherField.lead.size()) + fieldWidth(otherField.format) - 1;
            if (otherField.column <= last && otherLast >= first) return false;
        }
    }
    return true;
}

}  // namespace detail

static_assert(detail::eachValueShownOnce(), "every figure shows a value of its own");
static_assert(detail::groupsStandTogether(), "a group's members stand together in the table");
static_assert(detail::eachWriteOrderOnce(), "every screen figure has its own place in the order of writing");
static_assert(detail::reportTextsComplete(), "every screen figure has its report text, and every time its seconds");
static_assert(detail::fieldsKeepClearOfLabels(), "no figure's field runs into a label or another field");

}  // namespace talwnd
