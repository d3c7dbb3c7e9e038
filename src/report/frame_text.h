#pragma once
// The pieces of the summary's double-line frame, in code page 437, shared by
// the screen, the history file and the ANSI file.

#include <string_view>

namespace talwnd {

inline constexpr std::string_view frameMargin = "     ";  // the frame's left edge is column 6
inline constexpr std::string_view frameSide = "\xBA";      // ║
inline constexpr std::string_view title = "Tallowind V1.0";

std::string_view dateBoxTopRule();   // ╔ 13 × ═ ╗
std::string_view dateBoxJoinRule();  // ╠ 13 × ═ ╩ 52 × ═ ╗
std::string_view doubleRule();       // ╠ 66 × ═ ╣
std::string_view singleRule();       // ╟ 66 × ─ ╢
std::string_view bottomRule();       // ╚ 66 × ═ ╝
std::string_view emptyFrameRow();    // ║ 66 spaces ║
std::string_view titleRow();         // one space, the title, spaces to 66 characters

}  // namespace talwnd
