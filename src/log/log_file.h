#pragma once
// The transfer log on disk: opening, reading blocks, closing. A refusal of
// the system ends the run with the matching failure text.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace talwnd {

struct LogFile {
    int descriptor = -1;
};

// Opens "bimodem.log" in the current directory for reading.
LogFile openLog();
// Whether opening the log may wait: where it is not a plain file (a FIFO's
// open waits for a writer), or cannot be looked up, which the open reports.
bool logOpenMayWait();
// Reads up to buffer.size() bytes; 0 at the end of the file.
std::size_t readLogBlock(LogFile log, std::span<char> buffer);
// The same read where the system has the bytes at hand; nothing where it
// would have to wait for them (a pipe without data, a disk) or cannot tell,
// and where it refuses the read, which readLogBlock then reports.
std::optional<std::size_t> readLogBlockAtHand(LogFile log, std::span<char> buffer);
// Reads up to buffer.size() bytes from `offset` on, leaving the file's own
// position where it is; 0 at the end of the file.
std::size_t readLogBlockAt(LogFile log, std::span<char> buffer, std::uint64_t offset);
void closeLog(LogFile& log);
// The log's size in bytes where it is a plain file on disk, whose reads never
// wait for a writer (unlike a pipe or a terminal); nothing otherwise.
std::optional<std::uint64_t> plainLogSize(LogFile log);

}  // namespace talwnd
