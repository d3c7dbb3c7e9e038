#include "base/failure.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>

#include "support/scratch_directory.h"
#include "support/small_file_system.h"

namespace talwnd {
namespace {

using enum FileOperation;
using enum FailureText;

struct ErrorRow {
    const char* name;
    int error;
    FileOperation operation;
    CurrentDirectory directory;
    FailureText expected;
};

class ErrorTable : public ::testing::TestWithParam<ErrorRow> {};

TEST_P(ErrorTable, GivesTheTextOfItsRow) {
    const ErrorRow& row = GetParam();
    EXPECT_EQ(failureTextOf(failureTextForError(row.error, row.operation, row.directory)),
              failureTextOf(row.expected));
}

constexpr CurrentDirectory present = CurrentDirectory::present;
constexpr CurrentDirectory removed = CurrentDirectory::removed;

// The rows that are decisions rather than plain renamings.
INSTANTIATE_TEST_SUITE_P(
    Rows, ErrorTable,
    ::testing::Values(
        // Errors without a row of their own: an open was refused, anything
        // later is a disk error.
        ErrorRow{"UnlistedAtOpenForReading", EXDEV, openForReading, present, fileNotFound},
        ErrorRow{"UnlistedAtOpenForAppending", ENAMETOOLONG, openForAppending, present, fileNotFound},
        ErrorRow{"UnlistedAtRead", EBADF, read, present, deviceIoError},
        ErrorRow{"UnlistedAtWrite", ESPIPE, write, present, deviceIoError},
        // A file system without locks has no row of its own either.
        ErrorRow{"NoLocksAtOpen", ENOLCK, openForAppending, present, fileNotFound},
        ErrorRow{"NoLocksAtWrite", ENOLCK, write, present, deviceIoError},
        // A full disk or quota at create is a full directory; once the file
        // is open it is a full disk.
        ErrorRow{"NoSpaceAtCreate", ENOSPC, openForAppending, present, tooManyFiles},
        ErrorRow{"NoSpaceAtWrite", ENOSPC, write, present, diskFull},
        ErrorRow{"QuotaAtCreate", EDQUOT, openForAppending, present, tooManyFiles},
        ErrorRow{"QuotaAtWrite", EDQUOT, write, present, diskFull},
        // A file too large for its limit is a full disk, at any step.
        ErrorRow{"FileTooLargeAtOpen", EFBIG, openForAppending, present, diskFull},
        ErrorRow{"FileTooLargeAtWrite", EFBIG, write, present, diskFull},
        // A name not found is a missing file, unless the directory went.
        ErrorRow{"NotFoundAtOpen", ENOENT, openForReading, present, fileNotFound},
        ErrorRow{"NotFoundInRemovedDirectory", ENOENT, openForAppending, removed, pathNotFound},
        ErrorRow{"NotFoundAtReadInRemovedDirectory", ENOENT, read, removed, deviceIoError},
        ErrorRow{"NotPermittedInRemovedDirectory", EPERM, openForAppending, removed, pathNotFound},
        ErrorRow{"NotPermittedAtWriteInRemovedDirectory", EPERM, write, removed, pathFileAccessError},
        ErrorRow{"NotADirectoryAtOpen", ENOTDIR, openForReading, present, pathNotFound},
        ErrorRow{"NotADirectoryAtWrite", ENOTDIR, write, present, deviceIoError},
        // An I/O error is a fault of the device when writing, of the media
        // otherwise.
        ErrorRow{"InputOutputAtRead", EIO, read, present, diskMediaError},
        ErrorRow{"InputOutputAtWrite", EIO, write, present, deviceFault},
        ErrorRow{"LockHeld", EAGAIN, openForAppending, present, permissionDenied},
        ErrorRow{"ReadOnlyFileSystem", EROFS, openForAppending, present, permissionDenied}),
    [](const ::testing::TestParamInfo<ErrorRow>& row) { return std::string(row.param.name); });

// What errno a real call left, and the text the program gives for it.
struct Refused {
    int error;
    std::string text;
};

Refused refusedBy(int result, FileOperation operation) {
    const int error = result < 0 ? errno : 0;
    return {error, std::string(failureTextOf(failureTextForError(error, operation)))};
}

Refused opening(const char* name, int flags, FileOperation operation) {
    const int descriptor = open(name, flags | O_CLOEXEC, 0644);
    const Refused refused = refusedBy(descriptor, operation);
    if (descriptor >= 0) close(descriptor);
    return refused;
}

Refused writingOnce(int descriptor, std::size_t bytes) {
    const std::string data(bytes, 'x');
    return refusedBy(static_cast<int>(::write(descriptor, data.data(), data.size())), write);
}

TEST(RealFailingCalls, OpeningGivesTheTextOfItsError) {
    testing::ScratchDirectory scratch;
    testing::writeFile("plain", "");
    std::filesystem::create_directory("folder");
    ASSERT_EQ(mkfifo("fifo", 0600), 0);

    EXPECT_EQ(opening("missing", O_RDONLY, openForReading).text, "File not found");
    EXPECT_EQ(opening("folder", O_RDWR, openForAppending).text, "Path/File access error");
    EXPECT_EQ(opening("plain/below", O_RDONLY, openForReading).text, "Path not found");
    // A FIFO that nobody reads refuses a writer that will not wait.
    EXPECT_EQ(opening("fifo", O_WRONLY | O_NONBLOCK, openForAppending).text, "Device unavailable");
    // A program that runs cannot be written to. Under an emulator the
    // kernel runs the emulator, and this program's file opens. A user who
    // may not write the file (another's build tree) is refused before that.
    if (const Refused busy = opening("/proc/self/exe", O_WRONLY, openForAppending); busy.error != 0) {
        if (access("/proc/self/exe", W_OK) != 0) {
            EXPECT_EQ(busy.error, EACCES);
            EXPECT_EQ(busy.text, "Path/File access error");
        } else {
            EXPECT_EQ(busy.error, ETXTBSY);
            EXPECT_EQ(busy.text, "Permission denied");
        }
    }
    EXPECT_EQ(opening(std::string(NAME_MAX + 1, 'n').c_str(), O_RDONLY, openForReading).text, "File not found");
}

TEST(RealFailingCalls, ReadingAndWritingGiveTheTextOfTheirError) {
    char byte = 0;
    EXPECT_EQ(refusedBy(static_cast<int>(::read(-1, &byte, 1)), read).text, "Device I/O error");
    const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    const Refused refused = writingOnce(full, 1);
    close(full);
    EXPECT_EQ(refused.error, ENOSPC);
    EXPECT_EQ(refused.text, "Disk full");
}

// Runs `step` in a child process, whose limits and current directory the
// step may change; the child's exit status says whether it gave `expected`.
void expectInChild(const std::function<Refused()>& step, int expectedError, const std::string& expected) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const Refused refused = step();
        _exit(refused.error != expectedError ? 2 : refused.text != expected ? 3 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: another errno, 3: another text than \"" << expected << '"';
}

TEST(RealFailingCalls, ProcessStateGivesTheTextOfItsError) {
    testing::ScratchDirectory scratch;
    std::filesystem::create_directory("gone");
    const std::string gone = (scratch.path / "gone").string();
    expectInChild(
        [&] {
            if (chdir(gone.c_str()) != 0 || rmdir(gone.c_str()) != 0) return Refused{-1, "setup"};
            return opening("talwnd.his", O_RDWR | O_CREAT, openForAppending);
        },
        ENOENT, "Path not found");
    expectInChild(
        [] {
            const rlimit none{0, 0};
            if (setrlimit(RLIMIT_NOFILE, &none) != 0) return Refused{-1, "setup"};
            return opening("talwnd.his", O_RDWR | O_CREAT, openForAppending);
        },
        EMFILE, "Too many files");
    expectInChild(
        [] {
            const rlimit small{100, RLIM_INFINITY};
            if (std::signal(SIGXFSZ, SIG_IGN) == SIG_ERR || setrlimit(RLIMIT_FSIZE, &small) != 0)
                return Refused{-1, "setup"};
            const int descriptor = open("big", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (descriptor < 0 || ::lseek(descriptor, 100, SEEK_SET) != 100) return Refused{-1, "setup"};
            return writingOnce(descriptor, 1);
        },
        EFBIG, "Disk full");
}

TEST(RealFailingCalls, FullFileSystemAtCreateAgainstAtWrite) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
    testing::ScratchDirectory scratch;
    // Room for two files, and 64 KiB of data.
    const testing::SmallFileSystem small("size=64k,nr_inodes=3");
    if (!small.mounted) GTEST_SKIP() << "this system lets no tmpfs be mounted here";
    const std::string first = (small.path / "first").string();
    const int descriptor = open(first.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(descriptor, 0);
    const Refused atWrite = writingOnce(descriptor, 128 * 1024);
    close(descriptor);
    // The write goes as far as there is room; the next one is refused.
    if (atWrite.error == 0) {
        const int again = open(first.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        ASSERT_GE(again, 0);
        const Refused next = writingOnce(again, 4096);
        close(again);
        EXPECT_EQ(next.error, ENOSPC);
        EXPECT_EQ(next.text, "Disk full");
    } else {
        EXPECT_EQ(atWrite.error, ENOSPC);
        EXPECT_EQ(atWrite.text, "Disk full");
    }
    ASSERT_EQ(opening((small.path / "second").c_str(), O_WRONLY | O_CREAT, openForAppending).error, 0);
    const Refused atCreate = opening((small.path / "third").c_str(), O_RDWR | O_CREAT, openForAppending);
    EXPECT_EQ(atCreate.error, ENOSPC);
    EXPECT_EQ(atCreate.text, "Too many files");
}

TEST(RealFailingCalls, ReadOnlyFileSystemIsPermissionDenied) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
    testing::ScratchDirectory scratch;
    const testing::SmallFileSystem small("size=64k");
    if (!small.mounted) GTEST_SKIP() << "this system lets no tmpfs be mounted here";
    ASSERT_EQ(mount(nullptr, small.path.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    const Refused refused = opening((small.path / "talwnd.his").c_str(), O_RDWR | O_CREAT, openForAppending);
    EXPECT_EQ(refused.error, EROFS);
    EXPECT_EQ(refused.text, "Permission denied");
}

}  // namespace
}  // namespace talwnd
