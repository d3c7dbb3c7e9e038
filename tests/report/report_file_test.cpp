/*
 * Checks how report lines reach a file on disk: where they land, that they land whole or not at
 * all, and which Failure a refused open, a full disk or a held lock gives. The tests share one
 * path, appendLines, and compare the complete bytes of a report.txt in their own ScratchDirectory.
 * A size limit and a competing lock are set up in forked children, because the first would stay
 * with the test process and a process's own fcntl locks never conflict with each other.
 */
#include "report/report_file.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "support/scratch_directory.h"

namespace talwnd {
namespace {

using testing::readFile;
using testing::ScratchDirectory;
using testing::writeFile;

// One full open, write and close; a Failure from any of the three passes through to the caller.
void appendLines(std::initializer_list<std::string_view> lines) {
    ReportFile file = openReportFile("report.txt", Step::openHistory, Step::writeHistory);
    for (std::string_view line : lines) writeReportLine(file, line);
    closeReportFile(file);
}

TEST(ReportFile, AppendsAtTheEndOrAtTheFirstEndMarkNearIt) {
    // The end mark is at offset 3 of 204 bytes, while the last 128 start at offset 76, so the
    // search must not reach it.
    const std::string early = "old\x1A" + std::string(200, 'x');
    const struct {
        const char* name;
        std::string before;
        // The two lines make 8 bytes. Written at offset 3 of a 24-byte file they end at offset 11,
        // which leaves 13 of the 20 "z" bytes in place.
        std::string after;
    } cases[] = {
        {"missing file is created", "", "ab\r\ncd\r\n"},
        {"existing contents kept", "old\r\n", "old\r\nab\r\ncd\r\n"},
        {"end mark overwritten", "old\r\n\x1A", "old\r\nab\r\ncd\r\n"},
        {"first end mark of the last 128 bytes", "old\x1Az\x1Az", "oldab\r\ncd\r\n"},
        {"bytes past the new end kept", "old\x1A" + std::string(20, 'z'), "oldab\r\ncd\r\n" + std::string(13, 'z')},
        {"end mark before the last 128 bytes left alone", early, early + "ab\r\ncd\r\n"},
    };
    for (const auto& c : cases) {
        ScratchDirectory scratch;
        // An empty `before` leaves the file absent, so that case covers creation.
        if (!c.before.empty()) writeFile("report.txt", c.before);
        appendLines({"ab", "cd"});
        EXPECT_EQ(readFile("report.txt"), c.after) << c.name;
    }
}

// A block is written whole or not at all, also one beyond the room that the
// writers' blocks need.
TEST(ReportFile, WritesLongTextsWhole) {
    ScratchDirectory scratch;
    // Two bytes less than the capacity leave room for CR LF, so this block fills it exactly.
    const std::string line(reportBlockCapacity - 2, 'q');
    appendLines({line});
    EXPECT_EQ(readFile("report.txt"), line + "\r\n");
    // Three bytes more than the capacity ("q", CR, LF) must fail without leaving even the first
    // line behind.
    EXPECT_THROW(appendLines({line, "q"}), Failure);
    EXPECT_EQ(readFile("report.txt"), line + "\r\n");
}

// Runs `append` in a child process under a file size limit and gives the
// failure text it ended with, or -1 when it did not fail.
int failureUnderSizeLimit(rlim_t limit, void (*append)()) {
    // The lowered hard limit can't be raised again by an ordinary process, so only a child may
    // take it on.
    const pid_t child = fork();
    if (child == 0) {
        // By default this signal ends the process; ignored, it lets the write fail with EFBIG
        // instead.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit size{limit, limit};
        if (setrlimit(RLIMIT_FSIZE, &size) != 0) _exit(100);
        try {
            append();
        } catch (const Failure& failure) {
            // The exit status carries the text's number, so numbers from 100 up are kept for other
            // outcomes: 100 no limit set, 101 a failure at another step, 102 no failure.
            _exit(failure.step == Step::writeHistory ? static_cast<int>(failure.text) : 101);
        }
        _exit(102);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) >= 100) return -1;
    return WEXITSTATUS(status);
}

TEST(ReportFile, ABlockThatDoesNotFitIsTakenBackWhole) {
    const struct {
        const char* name;
        std::string before;
    } cases[] = {
        {"at the end", "old\r\n"},
        {"over an end mark", "old\x1Atail"},
        {"over an end mark at the very end", "old\r\n\x1A"},
        {"empty file", ""},
    };
    for (const auto& c : cases) {
        ScratchDirectory scratch;
        writeFile("report.txt", c.before);
        // Room for part of the block: a short count, then EFBIG.
        EXPECT_EQ(failureUnderSizeLimit(c.before.size() + 250,
                                        [] {
                                            const std::string line(100, 'l');
                                            // Each line takes 102 bytes with its CR LF, 408 in
                                            // all, so a limit 250 bytes past the old size cuts the
                                            // block short in every case.
                                            appendLines({line, line, line, line});
                                        }),
                  static_cast<int>(FailureText::diskFull))
            << c.name;
        // Overwritten bytes must come back too: the end mark and "tail", not just the old length.
        EXPECT_EQ(readFile("report.txt"), c.before) << c.name;
    }
}

TEST(ReportFile, DirectoriesAndReadOnlyFilesAreRefusedAtTheOpen) {
    ScratchDirectory scratch;
    std::filesystem::create_directory("report.txt");
    try {
        appendLines({"ab"});
        FAIL() << "appended to a directory";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.text, FailureText::pathFileAccessError);
        EXPECT_EQ(failure.step, Step::openHistory);
    }
    std::filesystem::remove("report.txt");
    writeFile("report.txt", "old\r\n");
    ASSERT_EQ(chmod("report.txt", 0444), 0);
    try {
        appendLines({"ab"});
        FAIL() << "appended to a read-only file";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.text, FailureText::pathFileAccessError);
    }
    EXPECT_EQ(readFile("report.txt"), "old\r\n");
}

// A child process that holds a write lock on the whole file for the given
// time.
pid_t holdLock(const char* name, unsigned seconds) {
    // The pipe holds the parent back until the child has made its lock call; otherwise the append
    // could run first.
    int ready[2];
    if (pipe(ready) != 0) return -1;
    const pid_t holder = fork();
    if (holder == 0) {
        const int descriptor = open(name, O_RDWR);
        // Zeroed start and length mean from the first byte to the end of the file, however far it
        // grows.
        struct flock lock {};
        lock.l_type = F_WRLCK;
        fcntl(descriptor, F_SETLK, &lock);
        (void)!write(ready[1], "x", 1);
        // The lock lasts as long as this process, so the sleep sets how long it is held.
        sleep(seconds);
        _exit(0);
    }
    char signal;
    if (read(ready[0], &signal, 1) != 1) return -1;
    close(ready[0]);
    close(ready[1]);
    return holder;
}

TEST(ReportFile, WaitsForALockHeldForAWhile) {
    ScratchDirectory scratch;
    writeFile("report.txt", "");
    const pid_t holder = holdLock("report.txt", 1);
    ASSERT_GT(holder, 0);
    appendLines({"ab"});
    EXPECT_EQ(readFile("report.txt"), "ab\r\n");
    waitpid(holder, nullptr, 0);
}

TEST(ReportFile, GivesUpOnALockHeldForLong) {
    ScratchDirectory scratch;
    writeFile("report.txt", "");
    const pid_t holder = holdLock("report.txt", 60);
    ASSERT_GT(holder, 0);
    try {
        appendLines({"ab"});
        // Unlike FAIL, this doesn't return from the test, so the holder is still killed and reaped
        // below.
        ADD_FAILURE() << "appended to a locked file";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.text, FailureText::permissionDenied);
    }
    kill(holder, SIGKILL);
    // Once the holder is reaped its lock is gone, so the next append can't meet it.
    waitpid(holder, nullptr, 0);
    EXPECT_EQ(readFile("report.txt"), "");
    appendLines({"ab"});
    EXPECT_EQ(readFile("report.txt"), "ab\r\n");
}

}  // namespace
}  // namespace talwnd
