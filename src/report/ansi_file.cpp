#include "report/ansi_file.h"

#include <string>

#include "report/frame_text.h"
#include "report/report_file.h"

namespace talwnd {
namespace {

// Cursor moves: to a row, forward, and a save and restore of the cursor.
constexpr std::string_view saveRestore = "\x1b[s\x1b[u";

std::string toRow(int row) { return "\x1b[" + std::to_string(row) + "H"; }
std::string forward(std::size_t columns) { return "\x1b[" + std::to_string(columns) + "C"; }

// Each label in brown is followed by one space and its figure's text in
// bright yellow, one space before the next label (the history file has
// two) and five before the frame's right side.
template <FrameRow row>
std::string figuresRow(std::string_view lead, std::string_view label, const ReportTexts& texts) {
    const auto [transfers, bytes, aborts, average] = reportTextsOn<row>(texts);
    return joined({frameSide,        lead,        ansiYellow, label,   " ",        ansiBright,       transfers,
                   " ",              ansiNormalYellow, bytesLabel, " ", ansiBright, bytes,           " ",
                   ansiNormalYellow, abortsLabel, " ",        ansiBright, aborts,  " ",              ansiNormalYellow,
                   averageLabel,     " ",         ansiBright, average, "     ",    ansiRed,          frameSide});
}

std::string timeRow(const ReportTexts& texts) {
    const auto [uploadTime, downloadTime] = reportTextsOn<FrameRow::time>(texts);
    return joined({frameSide, " ", ansiBrightCyan, timeLabel, " ", ansiYellow, uploadTime, " ", ansiCyan,
                   uploadTimeLabel, " ", ansiYellow, downloadTime, " ", ansiCyan, downloadTimeLabel, "   ", ansiRed,
                   frameSide});
}

// The row's content after the cursor moves to it and to the frame's margin.
std::string rowContent(FrameRow row, const ReportTexts& texts, std::string_view date) {
    switch (row) {
        case FrameRow::blank: return {};
        case FrameRow::dateBoxTop: {
            // The top is split by a save and restore after its corner and
            // eight double lines, which change nothing.
            const std::string_view top = dateBoxTopRule();
            return joined({ansiRed, top.substr(0, 9), saveRestore, top.substr(9)});
        }
        case FrameRow::date: return joined({frameSide, "  ", ansiBrightYellow, date, " ", ansiRed, frameSide});
        case FrameRow::dateBoxJoin: return std::string(dateBoxJoinRule());
        // The title is followed by a cursor move to the frame's right side.
        case FrameRow::title:
            return joined({frameSide, " ", ansiBrightCyan, programTitle,
                           forward(static_cast<std::size_t>(frameInnerWidth) - 1 - programTitle.size()), ansiRed,
                           frameSide});
        case FrameRow::doubleRule: return std::string(doubleRule());
        case FrameRow::empty:
            return joined({frameSide, forward(static_cast<std::size_t>(frameInnerWidth)), frameSide});
        case FrameRow::uploads: return figuresRow<FrameRow::uploads>(" ", uploadsLabel, texts);
        case FrameRow::downloads: return figuresRow<FrameRow::downloads>(" ", downloadsLabel, texts);
        case FrameRow::singleRule: return std::string(singleRule());
        case FrameRow::total: return figuresRow<FrameRow::total>("   ", totalLabel, texts);
        case FrameRow::time: return timeRow(texts);
        case FrameRow::bottom: return std::string(bottomRule());
    }
    return {};
}

}  // namespace

void appendAnsiScreen(TextConsole& console, const ReportTexts& texts, std::string_view date) {
    ReportFile file = openReportFile(console, "talwnd.ans", Step::openAnsi, Step::writeAnsi);
    // Every row is reached by moving the cursor to it. The blank rows above
    // the frame are such moves alone: the first line erases the display and
    // holds them, with the date box's top.
    std::string line = joined({ansiBlackBackground, "\x1b[2J"});
    int row = 0;
    for (const FrameRow kind : frameRows) {
        ++row;
        if (kind == FrameRow::blank) {
            if (row > 1) line += toRow(row);
            continue;
        }
        line += toRow(row);
        // The double rule right below the title comes with a save and
        // restore of the cursor before its margin, which change nothing.
        if (kind == FrameRow::doubleRule && row == rowOf(FrameRow::title) + 1) line += saveRestore;
        line += forward(frameMargin.size());
        line += rowContent(kind, texts, date);
        writeReportLine(file, line);
        line.clear();
    }
    // The cursor passes the rows below the frame, and the attributes are reset.
    for (int below = row + 1; below <= ansiLastRow; ++below) line += toRow(below);
    line += ansiReset;
    writeReportLine(file, line);
    closeReportFile(file);
}

}  // namespace talwnd
