#pragma once
// The log's lines found in a piece of it, read at any offset: the lines of
// one chunk are those that start after its first safe line start, up to the
// first safe line start of a later chunk. Together the chunks give exactly
// the lines of reading the log from its start (log_reader.h).
//
// A safe line start of a chunk is a carriage return in the chunk whose
// nearest byte before it that is not a NUL is an ordinary byte (neither a
// carriage return nor a line feed), in the same chunk. Why such a carriage
// return ends a line whatever came before:
// - The bytes read from the log are NULs, which are dropped, line ends (a
//   carriage return that ends a line, and a line feed directly after it,
//   NULs not counted) and the bytes of lines. An ordinary byte can be no
//   line end, so it is a byte of the current line, and with only NULs
//   after it up to the carriage return, that line's last byte.
// - A carriage return ends the line unless the last byte of the line is a
//   line feed. Here the last byte is the ordinary byte, so it ends the line,
//   and a line feed after it goes with it.
// - Only bytes of the chunk decide whether a carriage return is one, so the
//   chunk's own search and the split of an earlier chunk that reads on into
//   it find the same ones. The split of the earlier chunk ends at the first
//   of them; the later chunk's lines begin right after it, where the reader
//   from the start also begins a line, with a line feed yet to be passed
//   over. A chunk with none (one long line, or only line ends and NULs)
//   adds no lines; the split before it reads on through it.
// The first 1Ah ends the data: the search stops at it, and so does a split.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "log/log_reader.h"

namespace talwnd {

// Where a split stands between two blocks.
struct LineSplit {
    LogLine line;                    // the kept part of the line being read
    bool pending = false;            // a line has begun that no line end has ended
    bool lineFeedMayFollow = false;  // the last line ended at a carriage return
    bool afterLineFeed = false;      // the last byte of the line is a line feed
    bool lastOrdinary = false;       // the last byte that was not a NUL is an ordinary byte
    std::uint64_t lastOffset = 0;    // of that byte
};

// A split from the start of the log.
inline LineSplit splitAtLogStart() { return {}; }
// A split right after a safe line start.
inline LineSplit splitAfterLineStart() {
    LineSplit split;
    split.lineFeedMayFollow = true;
    return split;
}

enum class SplitEnd : std::uint8_t { blockDone, lineStart, dataEnd, taken };

struct SplitLimits {
    std::uint64_t chunkSize;
    std::uint64_t stopFrom;  // the split ends at the first safe line start at or after this offset
};

namespace detail {

inline bool ordinaryByte(char byte) { return byte != '\r' && byte != '\n'; }

// Adds the bytes of [from, to) that are not NULs to the line; the block's
// bytes run on to `readable`.
inline void keepBytes(LineSplit& split, const char* from, const char* to, const char* readable,
                      std::uint64_t offset, bool nuls) {
    if (!nuls) {
        keepInLine(split.line, from, static_cast<std::size_t>(to - from), static_cast<std::size_t>(readable - from));
        split.afterLineFeed = to[-1] == '\n';
        split.lastOrdinary = ordinaryByte(to[-1]);
        split.lastOffset = offset + static_cast<std::uint64_t>(to - 1 - from);
        split.pending = true;
        return;
    }
    for (const char* byte = from; byte != to; ++byte) {
        if (*byte == '\0') continue;
        if (split.line.length < keptLineBytes) split.line.bytes[split.line.length++] = *byte;
        split.afterLineFeed = *byte == '\n';
        split.lastOrdinary = ordinaryByte(*byte);
        split.lastOffset = offset + static_cast<std::uint64_t>(byte - from);
        split.pending = true;
    }
}

}  // namespace detail

// Splits the block of bytes read at `offset` as the reader from the start
// would (a byte at a time, in effect), and stops at the safe line starts
// described at the top of this file. Hands each line that ends in
// it to `take`, until the block is done, a line ends at a safe line start at
// or after limits.stopFrom, a 1Ah ends the data (the line it cuts off is
// handed on too), or `take` returns false.
template <class Take>
SplitEnd splitBlock(LineSplit& split, std::span<const char> block, std::uint64_t offset, SplitLimits limits,
                    Take&& take) {
    const char* const data = block.data();
    const char* end = data + block.size();
    const void* const stop = std::memchr(data, 0x1A, block.size());
    if (stop != nullptr) end = static_cast<const char*>(stop);
    const bool nuls = std::memchr(data, '\0', static_cast<std::size_t>(end - data)) != nullptr;
    const auto offsetOf = [&](const char* byte) { return offset + static_cast<std::uint64_t>(byte - data); };
    const char* position = data;
    while (position != end) {
        if (split.lineFeedMayFollow) {
            while (nuls && position != end && *position == '\0') ++position;
            if (position == end) break;
            split.lineFeedMayFollow = false;
            if (*position == '\n') {
                split.lastOrdinary = false;
                ++position;
                continue;
            }
        }
        const void* found = std::memchr(position, '\r', static_cast<std::size_t>(end - position));
        const char* const lineEnd = found ? static_cast<const char*>(found) : end;
        if (lineEnd != position) detail::keepBytes(split, position, lineEnd, data + block.size(), offsetOf(position), nuls);
        if (found == nullptr) break;
        position = lineEnd + 1;
        const std::uint64_t at = offsetOf(lineEnd);
        if (split.afterLineFeed) {
            if (split.line.length < keptLineBytes) split.line.bytes[split.line.length++] = '\r';
            split.afterLineFeed = false;
            split.lastOrdinary = false;
            split.lastOffset = at;
            split.pending = true;
            continue;
        }
        const bool lineStart = at >= limits.stopFrom && split.lastOrdinary &&
                               at / limits.chunkSize == split.lastOffset / limits.chunkSize;
        const bool more = take(static_cast<const LogLine&>(split.line));
        split.line.length = 0;
        split.pending = false;
        split.lineFeedMayFollow = true;
        split.lastOrdinary = false;
        split.lastOffset = at;
        if (!more) return SplitEnd::taken;
        if (lineStart) return SplitEnd::lineStart;
    }
    if (stop == nullptr) return SplitEnd::blockDone;
    if (split.pending && !take(static_cast<const LogLine&>(split.line))) return SplitEnd::taken;
    return SplitEnd::dataEnd;
}

// At the end of the file: the line it cuts off, if one has begun, is handed
// to `take`.
template <class Take>
void splitAtFileEnd(const LineSplit& split, Take&& take) {
    if (split.pending) take(static_cast<const LogLine&>(split.line));
}

// The search for a chunk's first safe line start, block by block.
struct LineStartSearch {
    std::uint64_t chunkEnd;
    bool lastOrdinary = false;  // the last byte of the chunk so far that was not a NUL
};

struct LineStartFound {
    enum : std::uint8_t { notYet, found, none, dataEnd } kind;
    std::size_t index = 0;  // in the block: of the safe carriage return, or of the 1Ah
};

// Looks for the line start in the block read at `offset`, the blocks of
// the chunk taken in order from its start: `none` once the
// chunk has ended without one, `dataEnd` at a 1Ah before one.
LineStartFound findLineStart(LineStartSearch& search, std::span<const char> block, std::uint64_t offset);

}  // namespace talwnd
