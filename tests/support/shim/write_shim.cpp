// Preloaded into talwnd by end-to-end tests to watch and disturb its writes
// to report files: the writes on regular files other than the standard
// streams. Set by the environment:
//   TALWND_SHIM_COUNT=path      appends one line per such write call to path:
//                               "write <bytes>" or "pwrite <bytes>"
//   TALWND_SHIM_DELAY_MS=n      sleeps n milliseconds before each such call
//   TALWND_SHIM_HOLD=in,out     before each such call, writes one byte to
//                               descriptor out and waits for one byte (or the
//                               end) on descriptor in
//   TALWND_SHIM_NO_LOCKS=1      lock requests fail as on a file system
//                               without locks (ENOLCK)
//   TALWND_SHIM_WRITE_ERROR=n   each such call fails with errno n, after the
//                               count, the delay and the hold, writing nothing
//   TALWND_SHIM_FIRST_WRITE_BYTES=n
//                               the first such call writes n bytes at most and
//                               does not fail: a write cut short
//   TALWND_SHIM_NO_UNNAMED_FILES=1
//                               opens of unnamed files (O_TMPFILE) fail as on
//                               a file system without them (EOPNOTSUPP)
// The real calls are made as system calls, so the shim never calls itself.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

struct Settings {
    const char* countPath = nullptr;
    long delayMilliseconds = 0;
    int holdIn = -1;
    int holdOut = -1;
    bool noLocks = false;
    int writeError = 0;
    long firstWriteBytes = -1;
    bool noUnnamedFiles = false;
};

Settings settings;

__attribute__((constructor)) void readSettings() {
    settings.countPath = std::getenv("TALWND_SHIM_COUNT");
    if (const char* delay = std::getenv("TALWND_SHIM_DELAY_MS")) settings.delayMilliseconds = std::atol(delay);
    if (const char* hold = std::getenv("TALWND_SHIM_HOLD")) {
        if (std::sscanf(hold, "%d,%d", &settings.holdIn, &settings.holdOut) != 2) settings.holdIn = settings.holdOut = -1;
    }
    const char* noLocks = std::getenv("TALWND_SHIM_NO_LOCKS");
    settings.noLocks = noLocks != nullptr && noLocks[0] == '1';
    if (const char* error = std::getenv("TALWND_SHIM_WRITE_ERROR")) settings.writeError = std::atoi(error);
    if (const char* bytes = std::getenv("TALWND_SHIM_FIRST_WRITE_BYTES")) settings.firstWriteBytes = std::atol(bytes);
    const char* noUnnamedFiles = std::getenv("TALWND_SHIM_NO_UNNAMED_FILES");
    settings.noUnnamedFiles = noUnnamedFiles != nullptr && noUnnamedFiles[0] == '1';
}

bool watched(int fd) {
    struct stat status {};
    return fd > 2 && fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

bool firstWriteDone = false;

// Whether the call goes on to the system, with `bytes` cut where the
// settings ask; false, with errno set, for a failure they ask for.
bool beforeWrite(int fd, const char* call, std::size_t& bytes) {
    if (!watched(fd)) return true;
    const int savedErrno = errno;
    if (settings.countPath != nullptr) {
        const int log = static_cast<int>(
            syscall(SYS_openat, AT_FDCWD, settings.countPath, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644));
        if (log >= 0) {
            char line[64];
            const int length = std::snprintf(line, sizeof line, "%s %zu\n", call, bytes);
            syscall(SYS_write, log, line, static_cast<std::size_t>(length));
            syscall(SYS_close, log);
        }
    }
    if (settings.delayMilliseconds > 0) {
        timespec pause{settings.delayMilliseconds / 1000, (settings.delayMilliseconds % 1000) * 1'000'000};
        while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
        }
    }
    if (settings.holdOut >= 0) {
        char byte = 'w';
        syscall(SYS_write, settings.holdOut, &byte, 1);
        while (syscall(SYS_read, settings.holdIn, &byte, 1) < 0 && errno == EINTR) {
        }
    }
    if (settings.firstWriteBytes >= 0 && !firstWriteDone) {
        firstWriteDone = true;
        if (bytes > static_cast<std::size_t>(settings.firstWriteBytes))
            bytes = static_cast<std::size_t>(settings.firstWriteBytes);
    } else if (settings.writeError != 0) {
        errno = settings.writeError;
        return false;
    }
    errno = savedErrno;
    return true;
}

bool isLockRequest(int command) {
    return command == F_SETLK || command == F_SETLKW || command == F_OFD_SETLK || command == F_OFD_SETLKW;
}

long forwardedOpenat(int directory, const char* path, int flags, va_list arguments) {
    // The mode is there only with these flags.
    const mode_t mode = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(arguments, mode_t) : 0;
    if (settings.noUnnamedFiles && (flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return syscall(SYS_openat, directory, path, flags, mode);
}

long forwardedFcntl(int fd, int command, va_list arguments) {
    void* const argument = va_arg(arguments, void*);
    if (settings.noLocks && isLockRequest(command)) {
        errno = ENOLCK;
        return -1;
    }
    return syscall(SYS_fcntl, fd, command, argument);
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* bytes, std::size_t count) {
    if (!beforeWrite(fd, "write", count)) return -1;
    return syscall(SYS_write, fd, bytes, count);
}

ssize_t pwrite(int fd, const void* bytes, std::size_t count, off_t offset) {
    if (!beforeWrite(fd, "pwrite", count)) return -1;
    return syscall(SYS_pwrite64, fd, bytes, count, offset);
}

ssize_t pwrite64(int fd, const void* bytes, std::size_t count, off64_t offset) {
    if (!beforeWrite(fd, "pwrite", count)) return -1;
    return syscall(SYS_pwrite64, fd, bytes, count, offset);
}

ssize_t writev(int fd, const iovec* pieces, int count) {
    std::size_t bytes = 0;
    for (int i = 0; i < count; ++i) bytes += pieces[i].iov_len;
    // Counted, never cut: the program writes no report file with it.
    if (!beforeWrite(fd, "writev", bytes)) return -1;
    return syscall(SYS_writev, fd, pieces, count);
}

int openat(int directory, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const long result = forwardedOpenat(directory, path, flags, arguments);
    va_end(arguments);
    return static_cast<int>(result);
}

int openat64(int directory, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const long result = forwardedOpenat(directory, path, flags, arguments);
    va_end(arguments);
    return static_cast<int>(result);
}

int fcntl(int fd, int command, ...) {
    va_list arguments;
    va_start(arguments, command);
    const long result = forwardedFcntl(fd, command, arguments);
    va_end(arguments);
    return static_cast<int>(result);
}

int fcntl64(int fd, int command, ...) {
    va_list arguments;
    va_start(arguments, command);
    const long result = forwardedFcntl(fd, command, arguments);
    va_end(arguments);
    return static_cast<int>(result);
}

}  // extern "C"
