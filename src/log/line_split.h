#pragma once
// How the log's bytes make lines, stated once for every way of reading it: a
// line ends at a carriage return, unless the line's last byte is a line
// feed, and a line feed right after that carriage return goes with it; a
// line feed on its own, and a carriage return right after such a line feed,
// stay in the line. NUL bytes are dropped wherever they stand, and the data
// ends at the first 1Ah. The split goes block by block, from the log's
// start or from right after a line end, and hands on each line as it ends.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "log/log_line.h"

namespace talwnd {

inline constexpr char endOfData = '\x1A';
inline constexpr char droppedByte = '\0';
inline constexpr char carriageReturn = '\r';
inline constexpr char lineFeed = '\n';

constexpr bool endsData(char byte) { return byte == endOfData; }
constexpr bool isDropped(char byte) { return byte == droppedByte; }
constexpr bool isCarriageReturn(char byte) { return byte == carriageReturn; }
// A byte that can be neither a line end nor go with one.
constexpr bool ordinaryByte(char byte) { return !isCarriageReturn(byte) && byte != lineFeed; }

// The bytes of a block that are data: those before its first 1Ah, or all.
struct DataInBlock {
    std::span<const char> data;
    bool endsAtMark;  // a 1Ah follows them, and the log's data ends there
};

inline DataInBlock dataIn(std::span<const char> block) {
    const void* const mark = std::memchr(block.data(), endOfData, block.size());
    if (mark == nullptr) return {block, false};
    return {block.first(static_cast<std::size_t>(static_cast<const char*>(mark) - block.data())), true};
}

// Where a split stands between two blocks.
struct LineSplit {
    LogLine line;                    // the kept part of the line being read
    bool pending = false;            // a line has begun that no line end has ended
    bool lineFeedMayFollow = false;  // the last line ended at a carriage return
    bool afterLineFeed = false;      // the last byte of the line is a line feed
};

inline LineSplit splitAtLogStart() { return {}; }
// Right after a carriage return known to end a line.
inline LineSplit splitAfterLineEnd() {
    LineSplit split;
    split.lineFeedMayFollow = true;
    return split;
}

enum class SplitEnd : std::uint8_t {
    blockDone,  // every byte of the block is split
    dataEnd,    // a 1Ah ended the data; the line it cut off was handed on
    taken,      // the taker asked for no more lines
    stopped,    // the watcher stopped the split after a line end
};

// A split that every line end lets go on. A watcher sees the split's place
// in the block: `passed(byte, index)` after each stretch of bytes, with the
// last of them that is not a NUL and its index, and `stopsAt(index)` at a
// carriage return that ends a line, before the line is handed on, whether
// the split stops after it.
struct EveryLineEnd {
    void passed(char, std::size_t) {}
    bool stopsAt(std::size_t) { return false; }
};

namespace detail {

inline void keepByte(LogLine& line, char byte) {
    if (line.length < keptLineBytes) line.bytes[line.length++] = byte;
}

// Adds the bytes of [from, to), none of them a carriage return, to the line,
// its NULs dropped; the block's bytes run on to `readable`. Gives the last
// byte kept, nothing where all were NULs.
inline const char* keepStretch(LogLine& line, const char* from, const char* to, const char* readable, bool nuls) {
    if (!nuls) {
        keepInLine(line, from, static_cast<std::size_t>(to - from), static_cast<std::size_t>(readable - from));
        return to - 1;
    }
    const char* last = nullptr;
    for (const char* byte = from; byte != to; ++byte) {
        if (isDropped(*byte)) continue;
        keepByte(line, *byte);
        last = byte;
    }
    return last;
}

}  // namespace detail

// Splits the block, the next bytes of the log after those split before, and
// hands each line that ends in it to `take`, which returns whether it wants
// more. Ends when the block is done, at the first 1Ah (handing on the line it
// cuts off, if one has begun), when `take` wants no more, or where `watch`
// stops it.
template <class Watch, class Take>
SplitEnd splitBlock(LineSplit& split, std::span<const char> block, Watch& watch, Take&& take) {
    const char* const data = block.data();
    const char* const readable = data + block.size();
    const DataInBlock inBlock = dataIn(block);
    const char* const end = data + inBlock.data.size();
    const bool nuls = std::memchr(data, droppedByte, static_cast<std::size_t>(end - data)) != nullptr;
    const auto indexOf = [&](const char* byte) { return static_cast<std::size_t>(byte - data); };
    LogLine& line = split.line;
    // The split's place is held here while the block is split, where no
    // write to the line or by `take` can touch it, and kept on the way out.
    bool pending = split.pending;
    bool lineFeedMayFollow = split.lineFeedMayFollow;
    bool afterLineFeed = split.afterLineFeed;
    const auto leave = [&](SplitEnd how) {
        split.pending = pending;
        split.lineFeedMayFollow = lineFeedMayFollow;
        split.afterLineFeed = afterLineFeed;
        return how;
    };
    for (const char* position = data; position != end;) {
        if (lineFeedMayFollow) {
            while (nuls && position != end && isDropped(*position)) ++position;
            if (position == end) break;
            lineFeedMayFollow = false;
            if (*position == lineFeed) {
                watch.passed(lineFeed, indexOf(position));
                ++position;
                continue;
            }
        }
        const void* found = std::memchr(position, carriageReturn, static_cast<std::size_t>(end - position));
        const char* const stretchEnd = found != nullptr ? static_cast<const char*>(found) : end;
        if (stretchEnd != position) {
            if (const char* const last = detail::keepStretch(line, position, stretchEnd, readable, nuls)) {
                afterLineFeed = *last == lineFeed;
                pending = true;
                watch.passed(*last, indexOf(last));
            }
        }
        if (found == nullptr) break;
        position = stretchEnd + 1;
        const std::size_t at = indexOf(stretchEnd);
        if (afterLineFeed) {
            detail::keepByte(line, carriageReturn);
            afterLineFeed = false;
            watch.passed(carriageReturn, at);
            continue;
        }
        const bool stops = watch.stopsAt(at);
        const bool more = take(static_cast<const LogLine&>(line));
        line.length = 0;
        pending = false;
        lineFeedMayFollow = true;
        watch.passed(carriageReturn, at);
        if (!more) return leave(SplitEnd::taken);
        if (stops) return leave(SplitEnd::stopped);
    }
    if (!inBlock.endsAtMark) return leave(SplitEnd::blockDone);
    if (pending && !take(static_cast<const LogLine&>(line))) return leave(SplitEnd::taken);
    return leave(SplitEnd::dataEnd);
}

// At the end of the file: the line it cuts off, if one has begun, is handed
// to `take`.
template <class Take>
void splitAtFileEnd(const LineSplit& split, Take&& take) {
    if (split.pending) take(static_cast<const LogLine&>(split.line));
}

// Splits the log from its start to the end of its data: block after block
// as `read(buffer)` reads them into `buffer`, until a read gives no byte,
// the end of the file (where the line it cuts off is handed on), until a 1Ah
// ends the data, or until `take` wants no more lines.
template <class Read, class Take>
void splitLog(std::span<char> buffer, Read&& read, Take&& take) {
    LineSplit split = splitAtLogStart();
    EveryLineEnd lineEnds;
    for (;;) {
        const std::size_t count = read(buffer);
        if (count == 0) return splitAtFileEnd(split, take);
        if (splitBlock(split, buffer.first(count), lineEnds, take) != SplitEnd::blockDone) return;
    }
}

}  // namespace talwnd
