/*
 * Wraps the system calls that open, read, identify and watch the log, while callers hold the
 * descriptors. The path is looked up by name at each open, stat and watch, but reads go through a
 * descriptor, so after a rename the two can mean different files, which comparing identities
 * shows. The loops around log reads repeat a call that a signal interrupted. closeLog and
 * stopLogWatch set the descriptor back to -1, so calling either again does nothing.
 */
#include "log/log_file.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>

#include "base/failure.h"

namespace talwnd {
namespace {

// Relative, so it is found in the current directory, which startLogWatch watches as ".".
constexpr const char* logName = "bimodem.log";

}  // namespace

LogFile openLog() {
    const int descriptor = open(logName, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) fail(failureTextForError(errno, FileOperation::openForReading), Step::openLog);
    return {descriptor};
}

std::optional<LogFile> openPlainLogIfThere() {
    const int descriptor = open(logName, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) return std::nullopt;
    LogFile log{descriptor};
    struct stat status {};
    // The type is checked on the open descriptor, not on the name, so the file judged is the one
    // read later. F_SETFL with 0 then takes O_NONBLOCK off again, without touching close-on-exec.
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || fcntl(descriptor, F_SETFL, 0) != 0) {
        closeLog(log);
        return std::nullopt;
    }
    return log;
}

bool logOpenMayWait() {
    struct stat status {};
    return stat(logName, &status) != 0 || !S_ISREG(status.st_mode);
}

std::size_t readLogBlock(LogFile log, std::span<char> buffer) {
    for (;;) {
        const ssize_t count = read(log.descriptor, buffer.data(), buffer.size());
        if (count >= 0) return static_cast<std::size_t>(count);
        if (errno != EINTR) fail(failureTextForError(errno, FileOperation::read), Step::readLog);
    }
}

std::optional<std::size_t> readLogBlockAtHand(LogFile log, std::span<char> buffer) {
    iovec block{buffer.data(), buffer.size()};
    for (;;) {
        // At the file's own position (-1), like read.
        const ssize_t count = preadv2(log.descriptor, &block, 1, -1, RWF_NOWAIT);
        if (count >= 0) return static_cast<std::size_t>(count);
        // An error leaves the file position unmoved, so readLogBlock can try the same bytes; a
        // count of 0 still means the end of the file.
        if (errno != EINTR) return std::nullopt;
    }
}

std::size_t readLogBlockAt(LogFile log, std::span<char> buffer, std::uint64_t offset) {
    for (;;) {
        const ssize_t count = pread(log.descriptor, buffer.data(), buffer.size(), static_cast<off_t>(offset));
        if (count >= 0) return static_cast<std::size_t>(count);
        if (errno != EINTR) fail(failureTextForError(errno, FileOperation::read), Step::readLog);
    }
}

std::optional<std::uint64_t> plainLogSize(LogFile log) {
    struct stat status {};
    if (fstat(log.descriptor, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    return static_cast<std::uint64_t>(status.st_size);
}

FileIdentity logIdentity(LogFile log) {
    struct stat status {};
    if (fstat(log.descriptor, &status) != 0) return {};
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

std::optional<FileIdentity> logPathIdentity() {
    struct stat status {};
    if (stat(logName, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

void readLogWithoutWaiting(LogFile log) {
    const int flags = fcntl(log.descriptor, F_GETFL);
    if (flags >= 0) fcntl(log.descriptor, F_SETFL, flags | O_NONBLOCK);
}

std::optional<std::size_t> readLogBlockReady(LogFile log, std::span<char> buffer) {
    for (;;) {
        const ssize_t count = read(log.descriptor, buffer.data(), buffer.size());
        if (count >= 0) return static_cast<std::size_t>(count);
        // EAGAIN means a pipe that has a writer but no bytes; once its last writer has closed it,
        // read gives 0 instead.
        if (errno == EAGAIN) return std::nullopt;
        if (errno != EINTR) fail(failureTextForError(errno, FileOperation::read), Step::readLog);
    }
}

namespace {

// A write or a truncation, and the file moved or its name removed (its
// links change; the file itself stays while the follow holds it open).
constexpr std::uint32_t fileEvents = IN_MODIFY | IN_MOVE_SELF | IN_ATTRIB;
// A name that comes or goes in the directory.
constexpr std::uint32_t directoryEvents = IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE;

}  // namespace

LogWatch startLogWatch() {
    LogWatch watch;
    watch.descriptor = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch.descriptor < 0) return watch;
    // Refused, a new file under the name is seen at the clock's next look;
    // the file's own watch still serves the writes.
    inotify_add_watch(watch.descriptor, ".", directoryEvents | IN_ONLYDIR);
    watchLogFile(watch);
    return watch;
}

void watchLogFile(LogWatch& watch) {
    if (watch.descriptor < 0) return;
    // A watch follows the file, not its name, so the old one is dropped before the name is looked
    // up again. If that file was deleted, the system has already removed the watch and this call's
    // failure is ignored.
    if (watch.fileWatch >= 0) inotify_rm_watch(watch.descriptor, watch.fileWatch);
    watch.fileWatch = inotify_add_watch(watch.descriptor, logName, fileEvents);
}

void drainLogWatch(const LogWatch& watch) {
    if (watch.descriptor < 0) return;
    alignas(inotify_event) char events[4096];
    // The descriptor is non-blocking, so read gives -1 once the queue is empty, which ends the
    // loop; the events' contents are not looked at.
    while (read(watch.descriptor, events, sizeof events) > 0) {
    }
}

void stopLogWatch(LogWatch& watch) {
    // Closing the inotify descriptor drops its watches, so fileWatch needs no removal of its own.
    if (watch.descriptor >= 0) close(watch.descriptor);
    watch = {};
}

void closeLog(LogFile& log) {
    if (log.descriptor >= 0) close(log.descriptor);
    log.descriptor = -1;
}

}  // namespace talwnd
