#pragma once
// Appending to a report file in the current directory: writing starts at the
// first 1Ah among the file's last 128 bytes (overwriting it) or at its end;
// lines end in CR LF. Only a regular file is written, through no link that
// another user could have planted anywhere on its path. A block is collected
// in memory and goes out whole, with one write, under a lock that keeps two
// runs from interleaving. Its room is made sure of before the write (the
// file size limit, then a reservation on the disk), so that a full disk or
// the limit refuse it before any byte of it is written; a block that is cut
// short all the same (an input/output error, or a writer that takes no
// lock) is taken back, so that the file is never left shorter than it was
// found nor with part of a block; where that fails too, the display's note
// says so. A new file gets its name only once its first block is in it.

#include <array>
#include <climits>
#include <cstddef>
#include <string_view>
#include <sys/types.h>

#include "base/failure.h"
#include "text/text_console.h"

namespace talwnd {

// Room for the larger of the two blocks: the history block, 1,175 bytes with
// the report texts at their minimum widths, grows by 244 bytes at most when
// every figure text has its widest form (23 characters, 11 for a byte count,
// 47 for a time), to 1,419 bytes.
inline constexpr std::size_t reportBlockCapacity = 1536;
inline constexpr std::size_t endMarkSearch = 128;

struct ReportFile {
    int descriptor = -1;
    // A new file, written while it has no name: the directory it is named
    // in, with `newName`, once it holds its block; -1 for a file found.
    int directory = -1;
    std::array<char, NAME_MAX + 1> newName{};
    const char* name = nullptr;  // as asked for, to open the file found there when the new name is taken
    TextConsole* console = nullptr;  // whose display notes what the failure report does not say
    bool atEnd = true;     // no end mark: the block is appended in append mode
    off_t markOffset = 0;  // else the end mark's place, where the block goes
    off_t lengthAtOpen = 0;
    std::array<char, endMarkSearch> overwritten{};  // the bytes from the end mark on, put back on a failure
    std::size_t overwrittenLength = 0;
    std::array<char, reportBlockCapacity> block{};
    std::size_t used = 0;
    Step openStep{};
    Step writeStep{};
};

// Opens `name`, or makes a new file for it, and locks a file found there,
// waiting up to ten seconds while another process holds it. A name that is
// not a regular file, or is reached through a link of another user or
// through more than 40 links, or has no write permission for anyone, is
// refused with "Path/File access error". So is an append-only file with an
// end mark, which cannot be written over, with a note on the display.
ReportFile openReportFile(TextConsole& console, const char* name, Step openStep, Step writeStep);
// Adds a line to the block in memory.
void writeReportLine(ReportFile& file, std::string_view text);
// Writes the block, flushes it to the disk and closes the file; a new file
// is named then. On a failure the file is first put back as it was (a put
// back that fails is noted on the display), and a new one is left without a
// name.
void closeReportFile(ReportFile& file);

}  // namespace talwnd
