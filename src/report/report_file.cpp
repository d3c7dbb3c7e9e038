#include "report/report_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>

#include "text/pause.h"

namespace talwnd {
namespace {

constexpr long nanosecondsPerSecond = 1'000'000'000;
constexpr long lockWaitNanoseconds = 10 * nanosecondsPerSecond;
constexpr long firstLockPauseNanoseconds = 2'000'000;
constexpr long longestLockPauseNanoseconds = 100'000'000;
// A name that another run creates between the check and the creation is
// checked again, as found.
constexpr int openAttempts = 3;
constexpr int linkHops = 16;

[[noreturn]] void failWith(int error, FileOperation operation, Step step, int descriptor) {
    if (descriptor >= 0) close(descriptor);
    fail(failureTextForError(error, operation), step);
}

[[noreturn]] void refuse(Step step, int descriptor) {
    if (descriptor >= 0) close(descriptor);
    fail(FailureText::pathFileAccessError, step);
}

// A link of another user may have been planted to turn the run's writing
// against a file of the user running it.
bool trustedLinkOwner(uid_t owner) { return owner == geteuid() || owner == 0; }

// The path that `name` leads to through its links, each of which must belong
// to this user or to root; `name` itself when it is no link.
void followTrustedLinks(const char* name, char (&path)[PATH_MAX], Step step) {
    if (std::strlen(name) >= sizeof path) refuse(step, -1);
    std::strcpy(path, name);
    for (int hop = 0;; ++hop) {
        struct stat link {};
        if (lstat(path, &link) != 0 || !S_ISLNK(link.st_mode)) return;  // the file's own checks follow
        if (!trustedLinkOwner(link.st_uid) || hop == linkHops) refuse(step, -1);
        char target[PATH_MAX];
        const ssize_t length = readlink(path, target, sizeof target - 1);
        if (length < 0) refuse(step, -1);
        target[length] = '\0';
        // A relative target is relative to the link's directory.
        char* const slash = std::strrchr(path, '/');
        const std::size_t kept = target[0] == '/' || slash == nullptr ? 0 : static_cast<std::size_t>(slash - path) + 1;
        if (kept + static_cast<std::size_t>(length) >= sizeof path) refuse(step, -1);
        std::memcpy(path + kept, target, static_cast<std::size_t>(length) + 1);
    }
}

long nanosecondsSince(const timespec& start) {
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - start.tv_sec) * nanosecondsPerSecond + (now.tv_nsec - start.tv_nsec);
}

// Holds an exclusive lock on the whole file, or fails as a file held by
// another process when it stays held for ten seconds. Where the file system
// cannot lock at all, the block is appended without the lock. Each pause is
// between half and all of its step, drawn anew: runs that began to wait
// together do not all try again at the same moments, so a released lock is
// soon taken.
void lockWhole(int descriptor, Step step) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    timespec start {};
    clock_gettime(CLOCK_MONOTONIC, &start);
    std::uint32_t draw = static_cast<std::uint32_t>(getpid()) * 2654435761u ^ static_cast<std::uint32_t>(start.tv_nsec);
    long pause = firstLockPauseNanoseconds;
    for (;;) {
        if (fcntl(descriptor, F_SETLK, &lock) == 0) return;
        const int error = errno;
        if (error == ENOLCK || error == EOPNOTSUPP || error == EINVAL) return;
        if (error != EAGAIN && error != EACCES && error != EINTR)
            failWith(error, FileOperation::openForAppending, step, descriptor);
        if (nanosecondsSince(start) >= lockWaitNanoseconds)
            failWith(EAGAIN, FileOperation::openForAppending, step, descriptor);
        draw = draw * 1664525u + 1013904223u;
        pauseFor(pause / 2 + static_cast<long>((draw >> 8) % static_cast<std::uint32_t>(pause / 2)));
        pause = std::min(2 * pause, longestLockPauseNanoseconds);
    }
}

// Finds the first 1Ah among the last 128 bytes, keeping the bytes from it on
// so that a failed block can put them back.
void findEndMark(ReportFile& file, Step step) {
    struct stat status {};
    if (fstat(file.descriptor, &status) != 0) failWith(errno, FileOperation::openForAppending, step, file.descriptor);
    file.lengthAtOpen = status.st_size;
    const off_t searched = std::min(status.st_size, static_cast<off_t>(endMarkSearch));
    const off_t start = status.st_size - searched;
    char tail[endMarkSearch];
    const ssize_t count = searched == 0 ? 0 : pread(file.descriptor, tail, static_cast<std::size_t>(searched), start);
    if (count < 0) failWith(errno, FileOperation::openForAppending, step, file.descriptor);
    const void* const mark = std::memchr(tail, 0x1A, static_cast<std::size_t>(count));
    if (mark == nullptr) return;
    const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(mark) - tail);
    file.atEnd = false;
    file.markOffset = start + static_cast<off_t>(at);
    file.overwrittenLength = static_cast<std::size_t>(count) - at;
    std::memcpy(file.overwritten.data(), tail + at, file.overwrittenLength);
}

// Locks an opened regular file and decides where its block goes.
ReportFile preparedReportFile(int descriptor, Step openStep, Step writeStep) {
    lockWhole(descriptor, openStep);
    ReportFile file;
    file.descriptor = descriptor;
    file.writeStep = writeStep;
    findEndMark(file, openStep);
    // At the end, the block goes where the file ends when it is written, so
    // that a writer appending without a lock loses nothing. At a mark, the
    // offset given must count, which it does not in append mode. A regular
    // file never blocks: the open's O_NONBLOCK goes.
    if (fcntl(descriptor, F_SETFL, file.atEnd ? O_APPEND : 0) != 0)
        failWith(errno, FileOperation::openForAppending, openStep, descriptor);
    return file;
}

// Where this run's bytes went: from `begin` to `end`, nothing while equal.
struct WrittenRange {
    off_t begin = 0;
    off_t end = 0;
};

// Writes the block with as few writes as the system's counts allow; returns
// 0 or the error that stopped it.
int writeBlock(const ReportFile& file, WrittenRange& written) {
    std::size_t done = 0;
    while (done < file.used) {
        const char* const bytes = file.block.data() + done;
        const std::size_t left = file.used - done;
        const ssize_t count = file.atEnd ? write(file.descriptor, bytes, left)
                                         : pwrite(file.descriptor, bytes, left, file.markOffset + static_cast<off_t>(done));
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return errno;
        if (count == 0) return ENOSPC;
        done += static_cast<std::size_t>(count);
        if (!file.atEnd) {
            written = {file.markOffset, file.markOffset + static_cast<off_t>(done)};
            continue;
        }
        // Appended where the file ended at that moment; the offset is now
        // right after the bytes.
        const off_t end = lseek(file.descriptor, 0, SEEK_CUR);
        if (end < 0) return errno;
        if (written.begin == written.end) written.begin = end - count;
        written.end = end;
    }
    return 0;
}

// Puts the file back as this run found it. Appended bytes are cut only while
// nothing has been appended after them, so another writer's bytes stay.
void takeBack(const ReportFile& file, const WrittenRange& written) {
    if (written.begin == written.end) return;
    if (!file.atEnd) {
        if (ftruncate(file.descriptor, file.lengthAtOpen) == 0)
            (void)!pwrite(file.descriptor, file.overwritten.data(), file.overwrittenLength, file.markOffset);
        return;
    }
    struct stat status {};
    if (fstat(file.descriptor, &status) == 0 && status.st_size == written.end)
        (void)!ftruncate(file.descriptor, written.begin);
}

}  // namespace

ReportFile openReportFile(const char* name, Step openStep, Step writeStep) {
    for (int attempt = 1;; ++attempt) {
        struct stat named {};
        if (lstat(name, &named) != 0) {
            if (errno != ENOENT) failWith(errno, FileOperation::openForAppending, openStep, -1);
            // Created only where nothing is, not even a link.
            const int created = open(name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
            if (created >= 0) return preparedReportFile(created, openStep, writeStep);
            if (errno == EEXIST && attempt < openAttempts) continue;
            failWith(errno, FileOperation::openForAppending, openStep, -1);
        }
        char path[PATH_MAX];
        followTrustedLinks(name, path, openStep);
        // Checked before opening, so that no device or FIFO is ever opened.
        // A dangling link is refused: it creates nothing.
        struct stat found {};
        if (lstat(path, &found) != 0) {
            if (errno == ENOENT) refuse(openStep, -1);
            failWith(errno, FileOperation::openForAppending, openStep, -1);
        }
        // A file that no one may write stays unwritten, by root too.
        if (!S_ISREG(found.st_mode) || (found.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) refuse(openStep, -1);
        // A link put in the file's place after the check is not followed.
        const int descriptor = open(path, O_RDWR | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
        if (descriptor < 0) {
            if (errno == ENOENT && attempt < openAttempts) continue;
            if (errno == ELOOP) refuse(openStep, -1);
            failWith(errno, FileOperation::openForAppending, openStep, -1);
        }
        // The file may have been replaced after the check: only the file
        // that was checked is written.
        struct stat opened {};
        if (fstat(descriptor, &opened) != 0) failWith(errno, FileOperation::openForAppending, openStep, descriptor);
        if (!S_ISREG(opened.st_mode) || opened.st_dev != found.st_dev || opened.st_ino != found.st_ino)
            refuse(openStep, descriptor);
        return preparedReportFile(descriptor, openStep, writeStep);
    }
}

void writeReportLine(ReportFile& file, std::string_view text) {
    // The writers' blocks fit by their construction; a block is never cut.
    if (text.size() + 2 > file.block.size() - file.used) fail(FailureText::deviceIoError, file.writeStep);
    std::memcpy(file.block.data() + file.used, text.data(), text.size());
    file.used += text.size();
    std::memcpy(file.block.data() + file.used, "\r\n", 2);
    file.used += 2;
}

void closeReportFile(ReportFile& file) {
    WrittenRange written;
    int error = writeBlock(file, written);
    // On the disk before the lock goes with the close.
    if (error == 0 && fdatasync(file.descriptor) != 0) error = errno;
    if (error != 0) takeBack(file, written);
    const int descriptor = file.descriptor;
    file.descriptor = -1;
    file.used = 0;
    if (error != 0) failWith(error, FileOperation::write, file.writeStep, descriptor);
    if (close(descriptor) != 0 && errno != EINTR) fail(failureTextForError(errno, FileOperation::write), file.writeStep);
}

}  // namespace talwnd
