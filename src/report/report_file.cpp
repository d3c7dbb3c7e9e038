#include "report/report_file.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "text/display.h"
#include "text/pause.h"

namespace talwnd {
namespace {

constexpr long nanosecondsPerSecond = 1'000'000'000;
constexpr long lockWaitNanoseconds = 10 * nanosecondsPerSecond;
constexpr long firstLockPauseNanoseconds = 2'000'000;
constexpr long longestLockPauseNanoseconds = 100'000'000;
// A name that another run creates or removes between the check and the
// creation or the open is checked again, as found.
constexpr int openAttempts = 3;
// As many links as the system follows in one name.
constexpr int linkLimit = 40;

[[noreturn]] void failWith(int error, FileOperation operation, Step step, int descriptor) {
    if (descriptor >= 0) close(descriptor);
    fail(failureTextForError(error, operation), step);
}

[[noreturn]] void refuse(Step step, int descriptor) {
    if (descriptor >= 0) close(descriptor);
    fail(FailureText::pathFileAccessError, step);
}

// The display holds a note until it closes. A failed report file ends the
// run, so a run has one such note at most, and its room lasts to the end.
char failureNote[NAME_MAX + 64];

// A link of another user may have been planted to turn the run's writing
// against a file of the user running it.
bool trustedLinkOwner(uid_t owner) { return owner == geteuid() || owner == 0; }

// The name's last part, reached through the directories and links before it.
struct FoundName {
    int directory = -1;  // the directory that holds it, opened as a place
    std::array<char, NAME_MAX + 1> last{};
    bool exists = false;
    struct stat status {};  // what is there, when something is
};

// Opens `name` in `directory` as a place only: nothing that a device or a
// FIFO does on an open happens, and a link is opened itself, not followed.
int openPlace(int directory, const char* name) { return openat(directory, name, O_PATH | O_NOFOLLOW | O_CLOEXEC); }

// Walks `name` one part at a time from the current directory, as the system
// would, but looks at every link on the way before following it: each must
// belong to this user or to root, and a relative target goes on from the
// link's own directory. The link that is read is the one whose owner was
// checked, even when its name is replaced meanwhile. A missing last part is
// found only where no link led; a dangling link is refused.
FoundName findName(const char* name, Step step) {
    char path[PATH_MAX];
    if (std::strlen(name) >= sizeof path) refuse(step, -1);
    std::strcpy(path, name);
    FoundName found;
    found.directory = openPlace(AT_FDCWD, path[0] == '/' ? "/" : ".");
    if (found.directory < 0) failWith(errno, FileOperation::openForAppending, step, -1);
    int links = 0;
    std::size_t at = 0;
    for (;;) {
        while (path[at] == '/') ++at;
        const std::size_t length = std::strcspn(path + at, "/");
        // A name that ends in a slash names a directory.
        if (length == 0) refuse(step, found.directory);
        if (length >= found.last.size()) failWith(ENAMETOOLONG, FileOperation::openForAppending, step, found.directory);
        std::memcpy(found.last.data(), path + at, length);
        found.last[length] = '\0';
        const std::size_t rest = at + length;
        const bool last = path[rest] == '\0';
        const int entry = openPlace(found.directory, found.last.data());
        if (entry < 0) {
            if (errno == ENOENT && links > 0) refuse(step, found.directory);
            if (errno == ENOENT && last) return found;
            failWith(errno, FileOperation::openForAppending, step, found.directory);
        }
        struct stat status {};
        if (fstatat(entry, "", &status, AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW) != 0) {
            const int error = errno;
            close(entry);
            failWith(error, FileOperation::openForAppending, step, found.directory);
        }
        if (!S_ISLNK(status.st_mode)) {
            if (last) {
                close(entry);
                found.exists = true;
                found.status = status;
                return found;
            }
            if (!S_ISDIR(status.st_mode)) {
                close(entry);
                failWith(ENOTDIR, FileOperation::openForAppending, step, found.directory);
            }
            close(found.directory);
            found.directory = entry;
            at = rest;
            continue;
        }
        if (!trustedLinkOwner(status.st_uid) || ++links > linkLimit) {
            close(entry);
            refuse(step, found.directory);
        }
        char target[PATH_MAX];
        const ssize_t targetLength = readlinkat(entry, "", target, sizeof target);
        close(entry);
        // The target takes the link's place in the rest of the name.
        const std::size_t restLength = std::strlen(path + rest);
        if (targetLength <= 0 || static_cast<std::size_t>(targetLength) + restLength >= sizeof path)
            refuse(step, found.directory);
        std::memmove(path + targetLength, path + rest, restLength + 1);
        std::memcpy(path, target, static_cast<std::size_t>(targetLength));
        at = 0;
        if (target[0] == '/') {
            close(found.directory);
            found.directory = openPlace(AT_FDCWD, "/");
            if (found.directory < 0) failWith(errno, FileOperation::openForAppending, step, -1);
        }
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

ReportFile reportFile(TextConsole& console, int descriptor, const char* name, Step openStep, Step writeStep) {
    ReportFile file;
    file.descriptor = descriptor;
    file.name = name;
    file.console = &console;
    file.openStep = openStep;
    file.writeStep = writeStep;
    return file;
}

// Locks an opened regular file and decides where its block goes.
ReportFile preparedReportFile(TextConsole& console, int descriptor, const char* name, Step openStep,
                              Step writeStep) {
    lockWhole(descriptor, openStep);
    ReportFile file = reportFile(console, descriptor, name, openStep, writeStep);
    findEndMark(file, openStep);
    // At the end, the block goes where the file ends when it is written, so
    // that a writer appending without a lock loses nothing. At a mark, the
    // offset given must count, which it does not in append mode: an
    // append-only file keeps append mode, and so its mark. A regular file
    // never blocks: the open's O_NONBLOCK goes.
    if (fcntl(descriptor, F_SETFL, file.atEnd ? O_APPEND : 0) != 0) {
        const int error = errno;
        if (error == EPERM) {
            std::snprintf(failureNote, sizeof failureNote,
                          "%s: its end mark cannot be overwritten in an append-only file", name);
            noteOnDisplay(console, failureNote);
        }
        failWith(error, FileOperation::openForAppending, openStep, descriptor);
    }
    return file;
}

// Whether a file without a name can be given one: the system names it only
// through its descriptor's entry in /proc.
bool unnamedFilesCanBeNamed() { return access("/proc/self/fd", F_OK) == 0; }

// The path through which the system names an unnamed file.
struct DescriptorPath {
    char text[32];
};

DescriptorPath descriptorPath(int descriptor) {
    DescriptorPath path{};
    std::snprintf(path.text, sizeof path.text, "/proc/self/fd/%d", descriptor);
    return path;
}

// Where this run's bytes went: from `begin` to `end`, nothing while equal.
struct WrittenRange {
    off_t begin = 0;
    off_t end = 0;
};

// Makes sure the block has room where it lands, before any byte of it is
// written: 0, or the error that its write would meet part way. The file
// size limit is checked as the system checks it, against the block's end.
// The reservation keeps the file's length, and a part that the write does
// not use stays reserved: giving it back could punch a hole where another
// writer's bytes went meanwhile. Where the file system cannot reserve, the
// block is written as it comes.
int makeRoom(const ReportFile& file) {
    off_t landing = file.markOffset;
    if (file.atEnd) {
        struct stat status {};
        if (fstat(file.descriptor, &status) != 0) return errno;
        landing = status.st_size;
    }
    rlimit limit {};
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        static_cast<rlim_t>(landing) + file.used > limit.rlim_cur)
        return EFBIG;
    for (;;) {
        if (fallocate(file.descriptor, FALLOC_FL_KEEP_SIZE, landing, static_cast<off_t>(file.used)) == 0) return 0;
        const int error = errno;
        if (error == EINTR) continue;
        return error == ENOSPC || error == EDQUOT || error == EFBIG ? error : 0;
    }
}

// Writes the bytes at `offset` on, `done` of them so far; 0 or the error
// that stopped it.
int writeAllAt(int descriptor, const char* bytes, std::size_t length, off_t offset, std::size_t& done) {
    while (done < length) {
        const ssize_t count = pwrite(descriptor, bytes + done, length - done, offset + static_cast<off_t>(done));
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return errno;
        if (count == 0) return ENOSPC;
        done += static_cast<std::size_t>(count);
    }
    return 0;
}

// Writes the block with as few writes as the system's counts allow; returns
// 0 or the error that stopped it.
int writeBlock(const ReportFile& file, WrittenRange& written) {
    std::size_t done = 0;
    if (!file.atEnd) {
        const int error = writeAllAt(file.descriptor, file.block.data(), file.used, file.markOffset, done);
        if (done != 0) written = {file.markOffset, file.markOffset + static_cast<off_t>(done)};
        return error;
    }
    while (done < file.used) {
        const ssize_t count = write(file.descriptor, file.block.data() + done, file.used - done);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return errno;
        if (count == 0) return ENOSPC;
        done += static_cast<std::size_t>(count);
        // Appended where the file ended at that moment; the offset is now
        // right after the bytes.
        const off_t end = lseek(file.descriptor, 0, SEEK_CUR);
        if (end < 0) return errno;
        if (written.begin == written.end) written.begin = end - count;
        written.end = end;
    }
    return 0;
}

// Makes room for the block, writes it and flushes it to the disk; 0 or the
// error that stopped it.
int writeAndFlush(const ReportFile& file, WrittenRange& written) {
    int error = makeRoom(file);
    if (error == 0) error = writeBlock(file, written);
    // On the disk before the lock goes with the close, or before a new file
    // is named.
    if (error == 0 && fdatasync(file.descriptor) != 0) error = errno;
    return error;
}

// Puts the file back as this run found it; 0 or the error that stopped it.
// Appended bytes are cut only while nothing has been appended after them, so
// another writer's bytes stay.
int takeBack(const ReportFile& file, const WrittenRange& written) {
    if (written.begin == written.end) return 0;
    if (!file.atEnd) {
        // The bytes from the end mark on, back in their place.
        if (ftruncate(file.descriptor, file.lengthAtOpen) != 0) return errno;
        std::size_t done = 0;
        return writeAllAt(file.descriptor, file.overwritten.data(), file.overwrittenLength, file.markOffset, done);
    }
    struct stat status {};
    if (fstat(file.descriptor, &status) != 0) return errno;
    if (status.st_size == written.end && ftruncate(file.descriptor, written.begin) != 0) return errno;
    return 0;
}

void closeDescriptor(int descriptor, Step step) {
    if (close(descriptor) != 0 && errno != EINTR) fail(failureTextForError(errno, FileOperation::write), step);
}

// Writes the block into the new file and then names it; false, with the file
// gone, when another run gave the name to a file of its own meanwhile.
bool nameNewFile(ReportFile& file) {
    WrittenRange written;
    const int writeError = writeAndFlush(file, written);
    int nameError = 0;
    if (writeError == 0 && linkat(AT_FDCWD, descriptorPath(file.descriptor).text, file.directory,
                                  file.newName.data(), AT_SYMLINK_FOLLOW) != 0)
        nameError = errno;
    close(file.directory);
    const int descriptor = file.descriptor;
    file.descriptor = file.directory = -1;
    if (writeError != 0) failWith(writeError, FileOperation::write, file.writeStep, descriptor);
    if (nameError == EEXIST) {
        close(descriptor);
        return false;
    }
    // Naming the file is its creation.
    if (nameError != 0) failWith(nameError, FileOperation::openForAppending, file.openStep, descriptor);
    closeDescriptor(descriptor, file.writeStep);
    file.used = 0;
    return true;
}

}  // namespace

// Opens or makes the file for `name`. A file found there is checked before
// it is opened, so that no device or FIFO is ever opened, and checked again
// after, so that only the file that was checked is written. A new file is
// made without a name and named once its block is in it, so that a failed
// block leaves nothing: removing an empty file after a failure instead could
// pull it away from a second run that has opened it and waits for its lock.
ReportFile openReportFile(TextConsole& console, const char* name, Step openStep, Step writeStep) {
    for (int attempt = 1;; ++attempt) {
        FoundName found = findName(name, openStep);
        if (!found.exists) {
            if (unnamedFilesCanBeNamed()) {
                const int unnamed = openat(found.directory, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
                if (unnamed >= 0) {
                    ReportFile file = reportFile(console, unnamed, name, openStep, writeStep);
                    file.directory = found.directory;
                    file.newName = found.last;
                    return file;
                }
                // Refused by a file system without unnamed files, or by a
                // system older than them, which takes the flag for a
                // directory's open.
                if (errno != EOPNOTSUPP && errno != EISDIR)
                    failWith(errno, FileOperation::openForAppending, openStep, found.directory);
            }
            // Else created at once, empty, and only where nothing is, not
            // even a link.
            const int created = openat(found.directory, found.last.data(),
                                       O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
            const int error = errno;
            close(found.directory);
            if (created >= 0) return preparedReportFile(console, created, name, openStep, writeStep);
            if (error == EEXIST && attempt < openAttempts) continue;
            failWith(error, FileOperation::openForAppending, openStep, -1);
        }
        // A file that no one may write stays unwritten, by root too.
        if (!S_ISREG(found.status.st_mode) || (found.status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
            refuse(openStep, found.directory);
        // A link put in the file's place after the check is not followed. In
        // append mode, which an append-only file needs to open for writing.
        const int descriptor = openat(found.directory, found.last.data(),
                                      O_RDWR | O_APPEND | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
        const int error = errno;
        close(found.directory);
        if (descriptor < 0) {
            if (error == ENOENT && attempt < openAttempts) continue;
            if (error == ELOOP) refuse(openStep, -1);
            failWith(error, FileOperation::openForAppending, openStep, -1);
        }
        struct stat opened {};
        if (fstat(descriptor, &opened) != 0) failWith(errno, FileOperation::openForAppending, openStep, descriptor);
        if (!S_ISREG(opened.st_mode) || opened.st_dev != found.status.st_dev || opened.st_ino != found.status.st_ino)
            refuse(openStep, descriptor);
        return preparedReportFile(console, descriptor, name, openStep, writeStep);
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
    for (int attempt = 1; file.directory >= 0; ++attempt) {
        if (nameNewFile(file)) return;
        // The block goes to the file that took the name, as to any file found.
        if (attempt == openAttempts) fail(failureTextForError(EEXIST, FileOperation::openForAppending), file.openStep);
        ReportFile found = openReportFile(*file.console, file.name, file.openStep, file.writeStep);
        found.block = file.block;
        found.used = file.used;
        file = found;
    }
    WrittenRange written;
    const int error = writeAndFlush(file, written);
    const int takeBackError = error != 0 ? takeBack(file, written) : 0;
    if (takeBackError != 0) {
        std::snprintf(failureNote, sizeof failureNote, "%s: could not be put back (%s)", file.name,
                      std::strerror(takeBackError));
        noteOnDisplay(*file.console, failureNote);
    }
    const int descriptor = file.descriptor;
    file.descriptor = -1;
    file.used = 0;
    if (error != 0) failWith(error, FileOperation::write, file.writeStep, descriptor);
    closeDescriptor(descriptor, file.writeStep);
}

}  // namespace talwnd
