#include "report/report_file.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/scratch_directory.h"

namespace talwnd {
namespace {

using testing::readFile;
using testing::ScratchDirectory;
using testing::writeFile;
namespace fs = std::filesystem;

void appendLines(std::initializer_list<std::string_view> lines) {
    TextConsole console;
    ReportFile file = openReportFile(console, "report.txt", Step::openHistory, Step::writeHistory);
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

// Refused before any byte of it is written; a missing file is not created.
TEST(ReportFile, ABlockThatDoesNotFitLeavesTheFileAsItWas) {
    const struct {
        const char* name;
        std::optional<std::string> before;
    } cases[] = {
        {"at the end", "old\r\n"},
        {"over an end mark", "old\x1Atail"},
        {"over an end mark at the very end", "old\r\n\x1A"},
        {"empty file", ""},
        {"missing file", std::nullopt},
    };
    for (const auto& c : cases) {
        ScratchDirectory scratch;
        if (c.before) writeFile("report.txt", *c.before);
        // Room for part of the block.
        EXPECT_EQ(failureUnderSizeLimit(c.before.value_or("").size() + 250,
                                        [] {
                                            const std::string line(100, 'l');
                                            appendLines({line, line, line, line});
                                        }),
                  static_cast<int>(FailureText::diskFull))
            << c.name;
        EXPECT_EQ(fs::exists("report.txt"), c.before.has_value()) << c.name;
        if (c.before) {
            EXPECT_EQ(readFile("report.txt"), *c.before) << c.name;
        }
    }
}

// The block goes to the file that the system reaches through the name: links
// in the last name and in the directories before it, a relative target
// taken from the link's own directory, where ".." is the parent of the
// directory a link led into, and an absolute one from the root.
TEST(ReportFile, FollowsLinksWhereverTheyStandOnThePath) {
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links;  // each link and its target
        const char* reached;
    } cases[] = {
        {"the last name", {{"report.txt", "a/c/file"}}, "a/c/file"},
        {"a directory, with ..", {{"report.txt", "a/b/up/file"}, {"a/b/up", "../c"}}, "a/c/file"},
        {".. after a link to a directory", {{"report.txt", "down/../file"}, {"down", "a/b"}}, "a/file"},
        {"a link that leads to another", {{"report.txt", "a/b/next"}, {"a/b/next", "../c/file"}}, "a/c/file"},
        {"a chain of directories", {{"report.txt", "d1/c/file"}, {"d1", "d2"}, {"d2", "a"}}, "a/c/file"},
        {"absolute", {{"report.txt", "/ROOT/a/c/file"}}, "a/c/file"},
        {"absolute in a directory", {{"report.txt", "a/b/top/a/file"}, {"a/b/top", "/ROOT"}}, "a/file"},
    };
    const char* const places[] = {"file", "a/file", "a/b/file", "a/c/file"};
    for (const auto& c : cases) {
        ScratchDirectory scratch;
        fs::create_directories("a/b");
        fs::create_directory("a/c");
        for (const char* place : places) writeFile(place, "old\r\n");
        for (const auto& [link, target] : c.links) {
            std::string resolved = target;
            if (resolved.rfind("/ROOT", 0) == 0) resolved.replace(0, 5, fs::current_path().string());
            fs::create_symlink(resolved, link);
        }
        ASSERT_EQ(fs::canonical("report.txt"), fs::canonical(c.reached)) << c.name << ": as the system sees it";
        appendLines({"ab"});
        for (const char* place : places)
            EXPECT_EQ(readFile(place), std::string(place) == c.reached ? "old\r\nab\r\n" : "old\r\n")
                << c.name << ": " << place;
    }
}

// As many links as the system follows in one name, and no more, whether they
// stand in the last name or in the directories before it.
TEST(ReportFile, FollowsFortyLinksAndRefusesTheFortyFirst) {
    for (const bool inDirectories : {false, true}) {
        for (const int links : {40, 41}) {
            const std::string label = std::to_string(links) + (inDirectories ? " in directories" : " in the last name");
            ScratchDirectory scratch;
            fs::create_directory("real");
            writeFile("real/file", "old\r\n");
            // report.txt, then l1 to l39 or l40: each link leads to the next.
            const auto link = [](int at) { return at == 0 ? std::string("report.txt") : "l" + std::to_string(at); };
            for (int at = 0; at < links; ++at) {
                const bool first = at == 0;
                const bool last = at == links - 1;
                std::string target = last ? (inDirectories ? "real" : "real/file") : link(at + 1);
                if (inDirectories && first) target = (last ? "real" : link(1)) + "/file";
                fs::create_symlink(target, link(at));
            }
            const int opened = ::open("report.txt", O_RDONLY);
            EXPECT_EQ(opened >= 0 ? 0 : errno, links == 40 ? 0 : ELOOP) << label << ": as the system sees it";
            if (opened >= 0) close(opened);
            if (links == 40) {
                appendLines({"ab"});
                EXPECT_EQ(readFile("real/file"), "old\r\nab\r\n") << label;
                continue;
            }
            try {
                appendLines({"ab"});
                ADD_FAILURE() << label << ": appended";
            } catch (const Failure& failure) {
                EXPECT_EQ(failure.text, FailureText::pathFileAccessError) << label;
                EXPECT_EQ(failure.step, Step::openHistory) << label;
            }
            EXPECT_EQ(readFile("real/file"), "old\r\n") << label;
        }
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

// A directory removed while the run stands in it: its new file cannot be
// made, and the failure names the path, not the access.
TEST(ReportFile, ANewFileInARemovedCurrentDirectoryIsPathNotFound) {
    ScratchDirectory scratch;
    fs::create_directory("gone");
    ASSERT_EQ(chdir("gone"), 0);
    ASSERT_EQ(rmdir((scratch.path / "gone").c_str()), 0);
    try {
        appendLines({"ab"});
        ADD_FAILURE() << "appended in a removed directory";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.text, FailureText::pathNotFound);
        EXPECT_EQ(failure.step, Step::openHistory);
    }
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
