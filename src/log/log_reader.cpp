/*
 * Turns blocks of log bytes into lines. readLine consumes the caller's buffer between position and
 * end, and atEnd refills it when the two meet, so a line may span several blocks; what has to last
 * between calls is kept in LogReader.
 */
#include "log/log_reader.h"

#include <algorithm>
#include <cstring>

namespace talwnd {
namespace {

// Fills the buffer with the next block of data; false when none is left.
bool refill(LogReader& reader) {
    // A block of nothing but NULs leaves count at 0 without ending the data, so the loop reads on.
    while (!reader.dataEnded) {
        char* const data = reader.buffer.data();
        const std::optional<std::size_t> atHand = readLogBlockAtHand(reader.log, reader.buffer);
        if (reader.beforeRead != nullptr) reader.beforeRead(reader.beforeReadContext, !atHand);
        std::size_t count = atHand ? *atHand : readLogBlock(reader.log, reader.buffer);
        if (count == 0) reader.dataEnded = true;
        // The bytes before the mark are still handed out, as dataEnded only stops the next refill:
        // "AB", NUL, "C", 1Ah, "D" is cut to 4 bytes here and to "ABC" below.
        if (const void* stop = std::memchr(data, 0x1A, count)) {
            count = static_cast<std::size_t>(static_cast<const char*>(stop) - data);
            reader.dataEnded = true;
        }
        if (std::memchr(data, '\0', count) != nullptr)
            count = static_cast<std::size_t>(std::remove(data, data + count, '\0') - data);
        reader.position = 0;
        reader.end = count;
        if (count != 0) return true;
    }
    return false;
}

bool atEnd(LogReader& reader) { return reader.position == reader.end && !refill(reader); }

}  // namespace

bool readLine(LogReader& reader, LogLine& line) {
    if (atEnd(reader)) return false;
    if (reader.lineFeedMayFollow) {
        reader.lineFeedMayFollow = false;
        // atEnd may bring in the next block here, so a carriage return and its line feed are
        // paired across blocks too.
        if (reader.buffer[reader.position] == '\n' && (++reader.position, atEnd(reader))) return false;
    }
    line.length = 0;
    bool afterLineFeed = false;  // the last byte kept in the line is a line feed
    for (;;) {
        const char* const start = reader.buffer.data() + reader.position;
        const std::size_t available = reader.end - reader.position;
        const void* found = std::memchr(start, '\r', available);
        const std::size_t content =
            found ? static_cast<std::size_t>(static_cast<const char*>(found) - start) : available;
        keepInLine(line, start, content, available);
        // Without content the flag stands, for a line feed that was the last byte of the block
        // before.
        if (content != 0) afterLineFeed = start[content - 1] == '\n';
        reader.position += content;
        if (found == nullptr) {
            if (atEnd(reader)) return true;
            continue;
        }
        ++reader.position;
        if (!afterLineFeed) {
            reader.lineFeedMayFollow = true;
            return true;
        }
        keepInLine(line, "\r", 1, 1);
        afterLineFeed = false;
        if (atEnd(reader)) return true;
    }
}

std::string_view lineField(const LogLine& line, std::size_t first, std::size_t last) {
    const std::size_t end = std::min<std::size_t>(last, line.length);
    // For positions 31 to 37 of a 33-byte line, end is 33 and three characters are left.
    if (first > end) return {};
    return {line.bytes.data() + first - 1, end - first + 1};
}

}  // namespace talwnd
