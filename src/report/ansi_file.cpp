#include "report/ansi_file.h"

#include <string>

#include "report/frame_text.h"
#include "report/report_file.h"

namespace talwnd {
namespace {

// Escape sequences: select graphic rendition, cursor to a row, cursor
// forward, save and restore the cursor, erase the display.
constexpr std::string_view red = "\x1b[0;31m";
constexpr std::string_view brightYellow = "\x1b[1;33m";
constexpr std::string_view brightCyan = "\x1b[1;36m";
constexpr std::string_view yellow = "\x1b[33m";  // brown on the PC palette
constexpr std::string_view cyan = "\x1b[36m";
constexpr std::string_view bright = "\x1b[1m";
constexpr std::string_view normalYellow = "\x1b[0;33m";
constexpr std::string_view saveRestore = "\x1b[s\x1b[u";
constexpr std::string_view toMargin = "\x1b[5C";

std::string toRow(int row) { return "\x1b[" + std::to_string(row) + "H"; }

// Each label in brown is followed by one space and its figure's text in
// bright yellow, one space before the next label (the history file has
// two) and five before the frame's right side.
std::string figuresRow(std::string_view lead, std::string_view label, const DirectionTexts& texts) {
    return joined({frameSide, lead,          yellow, label,       " ",          bright,        texts.transfers,
                   " ",       normalYellow,  bytesLabel,  " ",    bright,       texts.bytes,   " ",
                   normalYellow, abortsLabel, " ",   bright,      texts.aborts, " ",           normalYellow,
                   averageLabel, " ",        bright, texts.average, "     ",    red,           frameSide});
}

std::string timeRow(const ReportTexts& texts) {
    return joined({frameSide, " ", brightCyan, timeLabel, " ", yellow, texts.uploadTime, " ", cyan, uploadTimeLabel,
                   " ", yellow, texts.downloadTime, " ", cyan, downloadTimeLabel, "   ", red, frameSide});
}

// The row's content after the cursor moves to it and to the frame's margin.
std::string rowContent(FrameRow row, const ReportTexts& texts, std::string_view date) {
    switch (row) {
        case FrameRow::blank: return {};
        case FrameRow::dateBoxTop: {
            // The top is split by a save and restore after its corner and
            // eight double lines, which change nothing.
            const std::string_view top = dateBoxTopRule();
            return joined({red, top.substr(0, 9), saveRestore, top.substr(9)});
        }
        case FrameRow::date: return joined({frameSide, "  ", brightYellow, date, " ", red, frameSide});
        case FrameRow::dateBoxJoin: return std::string(dateBoxJoinRule());
        // The title is followed by a cursor move to the frame's right side.
        case FrameRow::title: return joined({frameSide, " ", brightCyan, programTitle, "\x1b[51C", red, frameSide});
        case FrameRow::doubleRule: return std::string(doubleRule());
        case FrameRow::empty: return joined({frameSide, "\x1b[66C", frameSide});
        case FrameRow::uploads: return figuresRow(" ", uploadsLabel, texts.uploads);
        case FrameRow::downloads: return figuresRow(" ", downloadsLabel, texts.downloads);
        case FrameRow::singleRule: return std::string(singleRule());
        case FrameRow::total: return figuresRow("   ", totalLabel, texts.combined);
        case FrameRow::time: return timeRow(texts);
        case FrameRow::bottom: return std::string(bottomRule());
    }
    return {};
}

}  // namespace

void appendAnsiScreen(const ReportTexts& texts, std::string_view date) {
    ReportFile file = openReportFile("talwnd.ans", Step::openAnsi, Step::writeAnsi);
    // Every row is reached by moving the cursor to it. The blank rows above
    // the frame are such moves alone: the first line erases the display and
    // holds them, with the date box's top.
    std::string line = "\x1b[40m\x1b[2J";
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
        line += toMargin;
        line += rowContent(kind, texts, date);
        writeReportLine(file, line);
        line.clear();
    }
    // The cursor passes the rows below the frame, and the attributes are reset.
    writeReportLine(file, "\x1b[20H\x1b[21H\x1b[22H\x1b[23H\x1b[0m");
    closeReportFile(file);
}

}  // namespace talwnd
