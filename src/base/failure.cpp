/*
 * Turns the errno of a refused file operation into one of a fixed set of failure texts, and throws
 * that text together with the step that failed. The three-argument mapping depends on its
 * arguments alone; the two-argument one looks at the current directory first and passes the
 * finding on. The mapping yields an enumerator, which becomes wording separately, so a caller can
 * throw first and have the text looked up where the failure is caught.
 */
#include "base/failure.h"

#include <sys/stat.h>

#include <cerrno>

namespace talwnd {
namespace {

// A removed current directory still opens as "." but has no links left.
CurrentDirectory currentDirectoryNow() {
    // A stat that fails for whatever reason counts as removed; the link count is read only after a
    // stat that succeeded.
    struct stat status {};
    return stat(".", &status) != 0 || status.st_nlink == 0 ? CurrentDirectory::removed : CurrentDirectory::present;
}

}  // namespace

void fail(FailureText text, Step step) { throw Failure{text, step}; }

std::string_view failureTextOf(FailureText text) {
    switch (text) {
        case FailureText::fileNotFound: return "File not found";
        case FailureText::permissionDenied: return "Permission denied";
        case FailureText::pathFileAccessError: return "Path/File access error";
        case FailureText::pathNotFound: return "Path not found";
        case FailureText::tooManyFiles: return "Too many files";
        case FailureText::diskFull: return "Disk full";
        case FailureText::diskNotReady: return "Disk not ready";
        case FailureText::diskMediaError: return "Disk-media error";
        case FailureText::deviceUnavailable: return "Device unavailable";
        case FailureText::deviceFault: return "Device fault";
        case FailureText::deviceIoError: return "Device I/O error";
        case FailureText::overflow: return "Overflow";
        case FailureText::typeMismatch: return "Type mismatch";
        case FailureText::illegalFunctionCall: return "Illegal function call";
    }
    // Reached only by a value outside the enumerators. With no default above, a compiler can warn
    // about an enumerator left without its text.
    return "Device I/O error";
}

FailureText failureTextForError(int error, FileOperation operation, CurrentDirectory directory) {
    const bool opening =
        operation == FileOperation::openForReading || operation == FileOperation::openForAppending;
    switch (error) {
        // Where the directory went, making an unnamed file in it is refused
        // as not permitted.
        case EPERM:
            if (opening && directory == CurrentDirectory::removed) return FailureText::pathNotFound;
            return FailureText::pathFileAccessError;
        case EACCES:
        case EISDIR: return FailureText::pathFileAccessError;
        case EROFS:
        case ETXTBSY:
        case EAGAIN:
        case EDEADLK: return FailureText::permissionDenied;
        // ENOENT on opening gives "Path not found" in a removed directory and "File not found" in
        // a present one; on a read or write it gives "Device I/O error", whatever the directory.
        case ENOENT:
            if (opening && directory == CurrentDirectory::removed) return FailureText::pathNotFound;
            return opening ? FailureText::fileNotFound : FailureText::deviceIoError;
        case ENOTDIR: return opening ? FailureText::pathNotFound : FailureText::deviceIoError;
        case EMFILE:
        case ENFILE: return FailureText::tooManyFiles;
        // Lack of space while opening is reported as "Too many files"; the same errno from a write
        // is "Disk full".
        case ENOSPC:
        case EDQUOT: return opening ? FailureText::tooManyFiles : FailureText::diskFull;
        case EFBIG: return FailureText::diskFull;
        case ENOMEDIUM: return FailureText::diskNotReady;
        case ENXIO:
        case ENODEV: return FailureText::deviceUnavailable;
        case EIO:
            return operation == FileOperation::write ? FailureText::deviceFault
                                                     : FailureText::diskMediaError;
        default: return opening ? FailureText::fileNotFound : FailureText::deviceIoError;
    }
}

// The errno arrives by value, so the stat made here may overwrite the global one without changing
// the result.
FailureText failureTextForError(int error, FileOperation operation) {
    return failureTextForError(error, operation, currentDirectoryNow());
}

}  // namespace talwnd
