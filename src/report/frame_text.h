#pragma once
// The summary's frame, its title and its labels, in code page 437, and its
// colours: shared by the screen, the history file and the ANSI file, each of
// which lays its rows out in its own way (their bytes differ on purpose).

#include <array>
#include <cstddef>
#include <cstdint>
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

inline constexpr std::string_view frameMargin = "     ";  // the frame's left edge is column 6
inline constexpr std::string_view frameSide = "\xBA";      // ║

std::string_view dateBoxTopRule();   // ╔ 13 × ═ ╗
std::string_view dateBoxJoinRule();  // ╠ 13 × ═ ╩ 52 × ═ ╗
std::string_view doubleRule();       // ╠ 66 × ═ ╣
std::string_view singleRule();       // ╟ 66 × ─ ╢
std::string_view bottomRule();       // ╚ 66 × ═ ╝
std::string_view emptyFrameRow();    // ║ 66 spaces ║
std::string_view titleRow();         // one space, the title, spaces to 66 characters

}  // namespace talwnd
