#pragma once
// Lines of generated logs for the microbenchmarks, each ended by CR LF.

#include <string_view>

namespace talwnd {

// Connect and date lines: a log without transfers.
inline constexpr std::string_view linesWithoutTransfers =
    "C Connect 28800/ARQ/V42BIS to NORTHERN LIGHTS BBS\r\nD 12-20-2026 Bimodem 1.25 session log\r\n"
    "C Connect 9600/ARQ to MIDNIGHT EXPRESS\r\n";

}  // namespace talwnd
