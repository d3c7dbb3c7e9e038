#pragma once
// A line of the log kept as the scan's rule needs it, for a scan that splits
// the lines in one place and applies the rule in another: how the rule tells
// the line apart, what it adds by itself, and for a line that is neither a
// skip nor an abort line the fields of its completed transfer, or the mark
// that taking them failed.

#include <cstdint>

#include "log/line_additions.h"
#include "log/log_scanner.h"
#include "log/transfer_totals.h"

namespace talwnd {

struct LineRecord {
    std::int32_t bytes;
    float minutes;
    float seconds;
    std::uint8_t marks;
    double rate;
    [[no_unique_address]] LineAdditions additions{};
};

inline constexpr std::uint8_t skipLineMark = 1;
inline constexpr std::uint8_t abortLineMark = 2;
inline constexpr std::uint8_t uploadMark = 4;
inline constexpr std::uint8_t failedMark = 8;

// The marks of a line.
inline std::uint8_t marksOf(const LogLine& line) {
    return static_cast<std::uint8_t>((isSkipLine(line) ? skipLineMark : 0) | (isAbortLine(line) ? abortLineMark : 0) |
                                     (directionOf(line) == Direction::upload ? uploadMark : 0));
}

inline LineAdditions lineAdditionsOf(const LineRecord& record) { return record.additions; }
inline bool isSkipLine(const LineRecord& record) { return (record.marks & skipLineMark) != 0; }
inline bool isAbortLine(const LineRecord& record) { return (record.marks & abortLineMark) != 0; }
inline Direction directionOf(const LineRecord& record) {
    return (record.marks & uploadMark) != 0 ? Direction::upload : Direction::download;
}

// The completed transfer of a record that holds one.
inline CompletedTransfer transferOf(const LineRecord& record) {
    return {record.bytes, record.minutes, record.seconds, record.rate};
}

}  // namespace talwnd
