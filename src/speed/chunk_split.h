#pragma once
// The log's lines found in a piece of it, read at any offset: the lines of
// one chunk are those that start after its first safe line start, up to the
// first safe line start of a later chunk. Together the chunks give exactly
// the lines of splitting the log from its start (log/line_split.h), with
// the same split.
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
//   of them; the later chunk's lines begin right after it, where the split
//   from the log's start also begins a line, with a line feed yet to be
//   passed over. A chunk with none (one long line, or only line ends and NULs)
//   adds no lines; the split before it reads on through it.
// The first 1Ah ends the data: the search stops at it, and so does a split.

#include <cstddef>
#include <cstdint>
#include <span>

#include "log/line_split.h"

namespace talwnd {

// The watcher of a chunk's split (splitBlock), which ends it at the first
// safe line start at or after `stopFrom`, the start of the next chunk.
struct SafeLineStarts {
    std::uint64_t chunkSize;
    std::uint64_t stopFrom;
    std::uint64_t blockOffset = 0;  // of the block being split
    bool lastOrdinary = false;      // the last byte passed that was not a NUL is an ordinary byte
    std::uint64_t lastOffset = 0;   // of that byte

    void passed(char byte, std::size_t index) {
        lastOrdinary = ordinaryByte(byte);
        lastOffset = blockOffset + index;
    }
    bool stopsAt(std::size_t index) const {
        const std::uint64_t at = blockOffset + index;
        return at >= stopFrom && lastOrdinary && at / chunkSize == lastOffset / chunkSize;
    }
};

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
