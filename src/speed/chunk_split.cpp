/*
 * Scans a chunk's blocks in turn, carrying between calls only whether the last byte not dropped
 * was ordinary, so a carriage return opening one block can pair with the byte ending the block
 * before.
 */
#include "speed/chunk_split.h"

#include <algorithm>

namespace talwnd {

LineStartFound findLineStart(LineStartSearch& search, std::span<const char> block, std::uint64_t offset) {
    if (offset >= search.chunkEnd) return {LineStartFound::none};
    // The check above keeps this subtraction from wrapping; with chunkEnd 100 and offset 90, a
    // 64-byte block is searched for 10 bytes only.
    const std::size_t inChunk = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), search.chunkEnd - offset));
    const char* const data = block.data();
    for (std::size_t i = 0; i < inChunk; ++i) {
        const char byte = data[i];
        if (isDropped(byte)) continue;
        if (endsData(byte)) return {LineStartFound::dataEnd, i};
        if (isCarriageReturn(byte) && search.lastOrdinary) return {LineStartFound::found, i};
        search.lastOrdinary = ordinaryByte(byte);
    }
    // A block that reaches the chunk's end settles the answer now, without a further call.
    if (offset + inChunk == search.chunkEnd) return {LineStartFound::none};
    return {LineStartFound::notYet};
}

}  // namespace talwnd
