#pragma once
// The log followed as it grows: the file, read on with a LogTail, and what
// happens to it meanwhile. A plain file that becomes shorter than what was
// read (truncated), or whose name comes to lead to another plain file
// (rotated: the old one renamed, a new one created), is read again from
// the start, the new one in the second case; while the name leads nowhere,
// between a rename and the new file, the old file is read on. A file that
// is not a plain one (a pipe) is read to its writer's end. A truncation
// followed by growth past the old size before the next look cannot be told
// from an append.

#include <cstdint>
#include <optional>
#include <span>

#include "log/log_file.h"
#include "log/log_tail.h"
#include "log/transfer_totals.h"

namespace talwnd {

struct FollowedLog {
    LogFile file;
    bool plain = true;  // else read to its writer's end, with reads that never wait
    FileIdentity identity;
    LogWatch watch;
    LogTail tail;
};

// Why the scan starts over from the start of a file.
enum class StartOver : std::uint8_t { shorter, replaced };

// Follows the open log from `tail` on: the log and its directory watched
// where it is a plain file; a pipe's reads never wait from now on.
void startFollowing(FollowedLog& log, LogFile file, const LogTail& tail);
// Closes the file and the watch.
void stopFollowing(FollowedLog& log);

// A block of the log from `offset` on: 0 at the end of the file; nothing
// where a pipe has no bytes yet.
std::optional<std::size_t> readFollowedBlock(const FollowedLog& log, std::span<char> buffer, std::uint64_t offset);
// Whether the plain file is shorter than what was read.
bool becameShorter(const FollowedLog& log);
// Whether the log's name leads to another plain file than the one read.
bool nameLeadsElsewhere(const FollowedLog& log);
// The file the name leads to now, in place of the one read, from its start.
// Where that file is gone again, unreadable or no plain file by the time it
// is opened (the name changes under the follow), nothing changes and false
// is returned: the old file is read on and the name looked at again later.
bool followNewFile(FollowedLog& log);

// Reads the log on to its end as it is now (readTail). Where the file
// became shorter than what was read, or once the old file is read to its
// end where the name leads to a new file, the scan starts over from the
// file's start: `startOver(why)` is called first, and resets the totals.
template <class Refresh, class Between, class StartOverCall>
TailEnd catchUpWithLog(FollowedLog& log, TransferTotals& totals, std::span<char> buffer, Refresh&& refresh,
                       Between&& between, StartOverCall&& startOver) {
    const auto read = [&](std::span<char> block, std::uint64_t offset) {
        return readFollowedBlock(log, block, offset);
    };
    for (;;) {
        if (log.plain && becameShorter(log)) {
            startOver(StartOver::shorter);
            log.tail = {};
        }
        const TailEnd end = readTail(log.tail, totals, buffer, read, refresh, between);
        if (!log.plain || !nameLeadsElsewhere(log) || !followNewFile(log)) return end;
        startOver(StartOver::replaced);
    }
}

}  // namespace talwnd
