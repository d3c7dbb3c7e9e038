#pragma once
// The transfer log on disk: opening, reading blocks, closing, and what a
// follow of the log watches. A refusal of the system ends the run with the
// matching failure text.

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
// The same where the name leads to a plain file, without ending the run and
// without waiting (a FIFO put under the name); nothing where the name is
// gone, the file unreadable or not a plain file.
std::optional<LogFile> openPlainLogIfThere();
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

// The file behind a descriptor or a path: the same identity is the same file.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};
FileIdentity logIdentity(LogFile log);
// The plain file that "bimodem.log" names now; nothing while the name is
// missing (between a rename and the new file) or names no plain file.
std::optional<FileIdentity> logPathIdentity();

// Reads of a log that is not a plain file (a pipe) that never wait:
// readLogBlockReady then gives nothing where the bytes have not come yet.
void readLogWithoutWaiting(LogFile log);
std::optional<std::size_t> readLogBlockReady(LogFile log, std::span<char> buffer);

// Events of the log's file and of the directory that holds it (inotify),
// which wake a follow: a write to the file, a name created, moved or
// removed in the directory. Where the system refuses a watch (a limit
// reached), the descriptor is -1 or the file goes unwatched, and the
// follow sees the change at its next look by the clock.
struct LogWatch {
    int descriptor = -1;  // readable when events wait
    int fileWatch = -1;
};
LogWatch startLogWatch();
// Watches the file that the log's name leads to now, in place of the one
// watched before.
void watchLogFile(LogWatch& watch);
// Reads the events that wait, so that the descriptor waits for new ones.
void drainLogWatch(const LogWatch& watch);
void stopLogWatch(LogWatch& watch);

}  // namespace talwnd
