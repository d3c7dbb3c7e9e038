#include "report/report_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace talwnd {
namespace {

constexpr int lockAttempts = 30;
constexpr long lockPauseNanoseconds = 50'000'000;  // 30 × 50 ms: a second and a half
constexpr off_t endMarkSearch = 128;

[[noreturn]] void failWith(int error, FileOperation operation, Step step, int descriptor) {
    if (descriptor >= 0) close(descriptor);
    fail(failureTextForError(error, operation), step);
}

// Holds an exclusive lock on the whole file, or fails as a file held by
// another process.
void lockWhole(int descriptor, Step step) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    for (int attempt = 0;; ++attempt) {
        if (fcntl(descriptor, F_SETLK, &lock) == 0) return;
        const int error = errno;
        if (error != EAGAIN && error != EACCES && error != EINTR) failWith(error, FileOperation::openForAppending, step, descriptor);
        if (attempt == lockAttempts) failWith(EAGAIN, FileOperation::openForAppending, step, descriptor);
        // The display's timer interrupts sleeps; sleep what is left each time.
        timespec pause{0, lockPauseNanoseconds};
        while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
        }
    }
}

// The offset of the first 1Ah among the last 128 bytes, or the file's end.
off_t appendingOffset(int descriptor, Step step) {
    struct stat status {};
    if (fstat(descriptor, &status) != 0) failWith(errno, FileOperation::openForAppending, step, descriptor);
    const off_t size = status.st_size;
    if (size <= 0) return 0;
    const off_t start = size > endMarkSearch ? size - endMarkSearch : 0;
    char tail[endMarkSearch];
    const ssize_t count = pread(descriptor, tail, static_cast<std::size_t>(size - start), start);
    if (count < 0) failWith(errno, FileOperation::openForAppending, step, descriptor);
    if (const void* mark = std::memchr(tail, 0x1A, static_cast<std::size_t>(count)))
        return start + (static_cast<const char*>(mark) - tail);
    return size;
}

void writeBlock(ReportFile& file) {
    std::size_t written = 0;
    while (written < file.used) {
        const ssize_t count = pwrite(file.descriptor, file.block.data() + written, file.used - written,
                                     file.offset + static_cast<off_t>(written));
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) {
            const int error = count < 0 ? errno : ENOSPC;
            file.used = 0;
            const int descriptor = file.descriptor;
            file.descriptor = -1;
            failWith(error, FileOperation::write, file.writeStep, descriptor);
        }
        written += static_cast<std::size_t>(count);
    }
    file.offset += static_cast<off_t>(written);
    file.used = 0;
}

void put(ReportFile& file, std::string_view bytes) {
    while (!bytes.empty()) {
        const std::size_t room = file.block.size() - file.used;
        const std::size_t taken = bytes.size() < room ? bytes.size() : room;
        std::memcpy(file.block.data() + file.used, bytes.data(), taken);
        file.used += taken;
        bytes.remove_prefix(taken);
        if (file.used == file.block.size()) writeBlock(file);
    }
}

}  // namespace

ReportFile openReportFile(const char* name, Step openStep, Step writeStep) {
    const int descriptor = open(name, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (descriptor < 0) failWith(errno, FileOperation::openForAppending, openStep, -1);
    lockWhole(descriptor, openStep);
    ReportFile file;
    file.descriptor = descriptor;
    file.offset = appendingOffset(descriptor, openStep);
    file.writeStep = writeStep;
    return file;
}

void writeReportLine(ReportFile& file, std::string_view text) {
    put(file, text);
    put(file, "\r\n");
}

void closeReportFile(ReportFile& file) {
    if (file.used != 0) writeBlock(file);
    const int descriptor = file.descriptor;
    file.descriptor = -1;
    if (close(descriptor) != 0 && errno != EINTR) fail(failureTextForError(errno, FileOperation::write), file.writeStep);
}

}  // namespace talwnd
