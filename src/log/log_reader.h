#pragma once
// Splits the log's bytes into lines: a line ends at a carriage return (a
// line feed right after it goes with it); a line feed on its own, and a
// carriage return right after such a line feed, stay in the line. NUL bytes
// are dropped before anything else, and the data ends at the first 1Ah.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "log/log_file.h"

namespace talwnd {

// Only the first 37 bytes of a line are ever looked at; the rest of a line of
// any length is passed over without being kept.
inline constexpr std::size_t keptLineBytes = 37;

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

struct LogReader {
    LogFile log;
    std::span<char> buffer;  // owned by the caller; any size from 1 byte
    std::size_t position = 0;
    std::size_t end = 0;
    bool dataEnded = false;         // end of file or 1Ah reached
    bool lineFeedMayFollow = false;  // the last line ended at a carriage return
    // Called, where set, before the lines of each block are taken; with
    // `readWaits` before a read that may have to wait, which follows.
    void (*beforeRead)(void* context, bool readWaits) = nullptr;
    void* beforeReadContext = nullptr;
};

// Reads the next line; false when the log holds no further line.
bool readLine(LogReader& reader, LogLine& line);

// The characters at positions first … last (from 1) that the line has.
std::string_view lineField(const LogLine& line, std::size_t first, std::size_t last);

}  // namespace talwnd
