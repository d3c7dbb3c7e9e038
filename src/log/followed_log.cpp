/*
 * Holds the open file, its identity, its watch and the read position together, so that a change of
 * file replaces them as one.
 */
#include "log/followed_log.h"

namespace talwnd {

void startFollowing(FollowedLog& log, LogFile file, const LogTail& tail) {
    log.file = file;
    log.plain = plainLogSize(file).has_value();
    log.tail = tail;
    // A pipe's identity and watch stay unset; catchUpWithLog tests `plain` before it needs either.
    if (!log.plain) return readLogWithoutWaiting(file);
    log.identity = logIdentity(file);
    log.watch = startLogWatch();
}

void stopFollowing(FollowedLog& log) {
    stopLogWatch(log.watch);
    closeLog(log.file);
}

std::optional<std::size_t> readFollowedBlock(const FollowedLog& log, std::span<char> buffer, std::uint64_t offset) {
    if (!log.plain) return readLogBlockReady(log.file, buffer);
    return readLogBlockAt(log.file, buffer, offset);
}

bool becameShorter(const FollowedLog& log) {
    const std::optional<std::uint64_t> size = plainLogSize(log.file);
    return size && *size < log.tail.offset;
}

bool nameLeadsElsewhere(const FollowedLog& log) {
    const std::optional<FileIdentity> named = logPathIdentity();
    // No identity counts as no change, which keeps the old file being read between a rename and
    // the new file.
    return named && *named != log.identity;
}

bool followNewFile(FollowedLog& log) {
    const std::optional<LogFile> file = openPlainLogIfThere();
    if (!file) return false;
    // Closed only once the new file is open, so a failed open leaves `log` untouched.
    closeLog(log.file);
    log.file = *file;
    log.identity = logIdentity(*file);
    log.tail = {};
    watchLogFile(log.watch);
    return true;
}

}  // namespace talwnd
