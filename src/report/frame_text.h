#pragma once
// The summary's frame, its title and its labels, in code page 437, and its
// colours: shared by the screen, the history file and the ANSI file, each of
// which lays its rows out in its own way (their bytes differ on purpose).

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace talwnd {

// The colours of the screen, PC text palette numbers, always on black (0).
inline constexpr int frameColour = 4;    // red
inline constexpr int titleColour = 3;    // cyan
inline constexpr int labelColour = 6;    // brown
inline constexpr int figureColour = 14;  // yellow: the figures and the date

inline constexpr std::string_view programTitle = "Tallowind V1.0";

// The labels of the figures.
inline constexpr std::string_view uploadsLabel = "Uploads:";
inline constexpr std::string_view downloadsLabel = "Dnloads:";
inline constexpr std::string_view totalLabel = "Total:";
inline constexpr std::string_view bytesLabel = "Bytes:";
inline constexpr std::string_view abortsLabel = "Aborts:";
inline constexpr std::string_view averageLabel = "Avg bps:";
inline constexpr std::string_view timeLabel = "Total Transfer Time:";
inline constexpr std::string_view uploadTimeLabel = "(Uploads)";
inline constexpr std::string_view downloadTimeLabel = "(Downloads)";

// The rows of the summary from the top, the same in every form of it.
enum class FrameRow : std::uint8_t {
    blank,        // one space
    dateBoxTop,   // the date box's top
    date,         // the date in its box
    dateBoxJoin,  // the date box's bottom, where the frame begins
    title,
    doubleRule,
    empty,        // the frame's sides only
    uploads,      // the figures of each direction and of both
    downloads,
    singleRule,
    total,
    time,         // the transfer times
    bottom,
};

inline constexpr std::array<FrameRow, 19> frameRows = {
    FrameRow::blank,     FrameRow::blank,      FrameRow::dateBoxTop, FrameRow::date,    FrameRow::dateBoxJoin,
    FrameRow::title,     FrameRow::doubleRule, FrameRow::empty,      FrameRow::uploads, FrameRow::empty,
    FrameRow::downloads, FrameRow::singleRule, FrameRow::empty,      FrameRow::total,   FrameRow::doubleRule,
    FrameRow::empty,     FrameRow::time,       FrameRow::empty,      FrameRow::bottom,
};

// The screen row (from 1) of a row that stands once in the frame.
constexpr int rowOf(FrameRow row) {
    for (std::size_t i = 0; i < frameRows.size(); ++i)
        if (frameRows[i] == row) return static_cast<int>(i) + 1;
    return 0;
}

// The screen row the cursor is put on once the summary is complete, one
// below the row the frame leaves it on.
inline constexpr int rowAfterSummary = static_cast<int>(frameRows.size()) + 2;

inline constexpr std::string_view frameMargin = "     ";  // the frame's left edge is column 6
inline constexpr std::string_view frameSide = "\xBA";      // ║
// The characters between the frame's sides, and the date box's.
inline constexpr int frameInnerWidth = 66;
inline constexpr int dateBoxInnerWidth = 13;
// The screen columns (from 1) inside the frame, from the one after its left
// side to the one before its right side.
inline constexpr int insideFirstColumn = static_cast<int>(frameMargin.size()) + 2;
inline constexpr int insideLastColumn = insideFirstColumn + frameInnerWidth - 1;

// A label and the screen column (from 1) it starts in. The screen places
// each label at a column of its own, the figures' fields standing between
// them (the history and ANSI files join labels and figure texts instead).
struct PlacedLabel {
    std::string_view text;
    int column;
};

inline constexpr std::array<PlacedLabel, 4> uploadsRowLabels = {
    {{uploadsLabel, 8}, {bytesLabel, 23}, {abortsLabel, 43}, {averageLabel, 56}}};
inline constexpr std::array<PlacedLabel, 4> downloadsRowLabels = {
    {{downloadsLabel, 8}, {bytesLabel, 23}, {abortsLabel, 43}, {averageLabel, 56}}};
inline constexpr std::array<PlacedLabel, 4> totalRowLabels = {
    {{totalLabel, 10}, {bytesLabel, 23}, {abortsLabel, 43}, {averageLabel, 56}}};
inline constexpr std::array<PlacedLabel, 3> timeRowLabels = {
    {{timeLabel, 8}, {uploadTimeLabel, 40}, {downloadTimeLabel, 61}}};

// The labels of a row, from left to right; none on a row without figures.
// No default: a row without its case is a compiler warning.
constexpr std::span<const PlacedLabel> labelsOn(FrameRow row) {
    switch (row) {
        case FrameRow::uploads: return uploadsRowLabels;
        case FrameRow::downloads: return downloadsRowLabels;
        case FrameRow::total: return totalRowLabels;
        case FrameRow::time: return timeRowLabels;
        case FrameRow::blank:
        case FrameRow::dateBoxTop:
        case FrameRow::date:
        case FrameRow::dateBoxJoin:
        case FrameRow::title:
        case FrameRow::doubleRule:
        case FrameRow::empty:
        case FrameRow::singleRule:
        case FrameRow::bottom: return {};
    }
    return {};
}

// The ANSI file's select graphic rendition sequences, as that file has them:
// its own attributes, not made from the screen's palette.
inline constexpr std::string_view ansiRed = "\x1b[0;31m";           // the frame
inline constexpr std::string_view ansiBrightYellow = "\x1b[1;33m";  // the date
inline constexpr std::string_view ansiBrightCyan = "\x1b[1;36m";    // the title, the time row's first label
inline constexpr std::string_view ansiYellow = "\x1b[33m";          // a label row's first label, the times
inline constexpr std::string_view ansiCyan = "\x1b[36m";            // the time row's other labels
inline constexpr std::string_view ansiBright = "\x1b[1m";           // a label row's figures
inline constexpr std::string_view ansiNormalYellow = "\x1b[0;33m";  // a label row's other labels
inline constexpr std::string_view ansiBlackBackground = "\x1b[40m";
inline constexpr std::string_view ansiReset = "\x1b[0m";
// The ANSI file's cursor passes the rows below the frame down to this one.
inline constexpr int ansiLastRow = 23;

std::string_view dateBoxTopRule();   // ╔ 13 × ═ ╗
std::string_view dateBoxJoinRule();  // ╠ 13 × ═ ╩ 52 × ═ ╗, to the frame's width
std::string_view doubleRule();       // ╠ 66 × ═ ╣
std::string_view singleRule();       // ╟ 66 × ─ ╢
std::string_view bottomRule();       // ╚ 66 × ═ ╝
std::string_view emptyFrameRow();    // ║ 66 spaces ║
std::string_view titleRow();         // one space, the title, spaces to 66 characters

}  // namespace talwnd
