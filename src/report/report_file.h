#pragma once
// Appending to a report file in the current directory: writing starts at the
// first 1Ah among the file's last 128 bytes (overwriting it) or at its end;
// lines end in CR LF. Only a regular file is written, through no link that
// another user could have planted. A block is collected in memory and goes
// out whole, with one write, under a lock that keeps two runs from
// interleaving; a block that cannot be written whole is taken back, so that
// the file is never left shorter than it was found nor with part of a block.

#include <array>
#include <cstddef>
#include <string_view>
#include <sys/types.h>

#include "base/failure.h"

namespace talwnd {

// Room for the larger of the two blocks: the history block, 1,175 bytes with
// the report texts at their minimum widths, grows by 244 bytes at most when
// every figure text has its widest form (23 characters, 11 for a byte count,
// 47 for a time), to 1,419 bytes.
inline constexpr std::size_t reportBlockCapacity = 1536;
inline constexpr std::size_t endMarkSearch = 128;

struct ReportFile {
    int descriptor = -1;
    bool atEnd = true;     // no end mark: the block is appended in append mode
    off_t markOffset = 0;  // else the end mark's place, where the block goes
    off_t lengthAtOpen = 0;
    std::array<char, endMarkSearch> overwritten{};  // the bytes from the end mark on, put back on a failure
    std::size_t overwrittenLength = 0;
    std::array<char, reportBlockCapacity> block{};
    std::size_t used = 0;
    Step writeStep{};
};

// Opens or creates `name` and locks it, waiting up to ten seconds while
// another process holds it. A name that is not a regular file, or is reached
// through a link of another user, or has no write permission for anyone, is
// refused with "Path/File access error".
ReportFile openReportFile(const char* name, Step openStep, Step writeStep);
// Adds a line to the block in memory.
void writeReportLine(ReportFile& file, std::string_view text);
// Writes the block, flushes it to the disk and closes the file; on a failure
// the file is first put back as it was.
void closeReportFile(ReportFile& file);

}  // namespace talwnd
