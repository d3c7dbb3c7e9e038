/*
 * Wraps the POSIX calls that look up, open, read and close the log, with the descriptor passed by
 * value in LogFile. Failed opens and ordinary reads go to fail with the text for errno, while the
 * look-ups and the no-wait read answer with a value the caller can act on.
 */
#include "log/log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>

#include "base/failure.h"

namespace talwnd {
namespace {

constexpr const char* logName = "bimodem.log";

}  // namespace

LogFile openLog() {
    const int descriptor = open(logName, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) fail(failureTextForError(errno, FileOperation::openForReading), Step::openLog);
    return {descriptor};
}

bool logOpenMayWait() {
    // Looked up by name, since nothing is open yet; stat follows symbolic links, so a link to a
    // plain file counts as plain.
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
        // A count of 0 is the end of the file; a read that would wait fails instead and leaves the
        // position unmoved, so readLogBlock can then take the same bytes.
        if (count >= 0) return static_cast<std::size_t>(count);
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

void closeLog(LogFile& log) {
    if (log.descriptor >= 0) close(log.descriptor);
    // A second call on the same object then closes nothing, but copies of it keep the old number.
    log.descriptor = -1;
}

}  // namespace talwnd
