#pragma once
// A line of the log as the scan looks at it: the columns that hold its kind,
// its direction and its fields, and the part of the line that holds them.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace talwnd {

// Positions first … last of a line, counted from 1.
struct Columns {
    std::size_t first;
    std::size_t last;

    constexpr std::size_t offset() const { return first - 1; }
    constexpr std::size_t width() const { return last - first + 1; }
};

// Every column the scan reads, and nothing else of a line counts.
struct LogColumns {
    Columns kindLetter;  // "D" or "C" make a skip line
    Columns abortMark;   // " 0" makes an abort line
    Columns direction;   // "S" or "s" make an upload
    Columns bytes;       // the fields of a completed transfer
    Columns minutes;
    Columns seconds;
    Columns rate;
};

inline constexpr LogColumns logColumns{
    .kindLetter = {1, 1},
    .abortMark = {9, 10},
    .direction = {12, 12},
    .bytes = {15, 21},
    .minutes = {26, 27},
    .seconds = {29, 30},
    .rate = {31, 37},
};

// A line is kept up to its last column read; the rest of a line of any
// length is passed over without being kept.
inline constexpr std::size_t keptLineBytes = std::max({logColumns.kindLetter.last, logColumns.abortMark.last,
                                                       logColumns.direction.last, logColumns.bytes.last,
                                                       logColumns.minutes.last, logColumns.seconds.last,
                                                       logColumns.rate.last});

struct LogLine {
    std::array<char, keptLineBytes> bytes{};
    std::uint8_t length = 0;  // of the kept part; the bytes after it mean nothing
};

// Adds what fits of the `count` bytes to the line; `readable` bytes from
// `bytes` on may be read. A line that starts here is copied in one
// fixed-size move, which takes no call; what that copies past the bytes is
// not kept.
inline void keepInLine(LogLine& line, const char* bytes, std::size_t count, std::size_t readable) {
    const std::size_t taken = std::min(count, keptLineBytes - line.length);
    if (line.length == 0 && readable >= keptLineBytes)
        std::memcpy(line.bytes.data(), bytes, keptLineBytes);
    else
        std::memcpy(line.bytes.data() + line.length, bytes, taken);
    line.length = static_cast<std::uint8_t>(line.length + taken);
}

// The characters in the columns that the line has: fewer where it ends
// inside them, none where it ends before them.
inline std::string_view lineField(const LogLine& line, Columns columns) {
    const std::size_t end = std::min<std::size_t>(columns.last, line.length);
    if (columns.first > end) return {};
    return {line.bytes.data() + columns.offset(), end - columns.offset()};
}

// The byte of a one-column part of the line, or 0 where the line ends before it.
inline char letterAt(const LogLine& line, Columns column) {
    return line.length >= column.last ? line.bytes[column.offset()] : '\0';
}

}  // namespace talwnd
