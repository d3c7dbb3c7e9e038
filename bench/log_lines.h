#pragma once
// Lines of generated logs for the microbenchmarks, each ended by CR LF.

#include <string_view>

namespace talwnd {

// Connect and date lines: a log without transfers.
inline constexpr std::string_view linesWithoutTransfers =
    "C Connect 28800/ARQ/V42BIS to NORTHERN LIGHTS BBS\r\nD 12-20-2026 Bimodem 1.25 session log\r\n"
    "C Connect 9600/ARQ to MIDNIGHT EXPRESS\r\n";

// Two completed transfers and a date line.
inline constexpr std::string_view linesOfTransfers =
    "14:05:33 1 S    12345    07:05 1650.5 FILE.ZIP\r\n14:09:12 1 R   476237    13:26 2172.9 B.ARC\r\n"
    "D 12-20-2026 Bimodem 1.25 session log\r\n";

// Transfers between aborts, connect lines between them.
inline constexpr std::string_view linesWithAborts =
    "14:05:33 1 S    12345    07:05 1650.5 FILE.ZIP\r\n14:09:12 0 s  Aborted: carrier lost\r\n"
    "C Connect 9600/ARQ to MIDNIGHT EXPRESS\r\n14:09:12 1 R   476237    13:26 2172.9 B.ARC\r\n";

}  // namespace talwnd
