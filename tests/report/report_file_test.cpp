#include "report/report_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fcntl.h>

#include <string>

#include "support/scratch_directory.h"

namespace talwnd {
namespace {

using testing::readFile;
using testing::ScratchDirectory;
using testing::writeFile;

void appendLines(std::initializer_list<std::string_view> lines) {
    ReportFile file = openReportFile("report.txt", Step::openHistory, Step::writeHistory);
    for (std::string_view line : lines) writeReportLine(file, line);
    closeReportFile(file);
}

TEST(ReportFile, AppendsAtTheEndOrAtTheFirstEndMarkNearIt) {
    const std::string early = "old\x1A" + std::string(200, 'x');
    const struct {
        const char* name;
        std::string before;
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
        if (!c.before.empty()) writeFile("report.txt", c.before);
        appendLines({"ab", "cd"});
        EXPECT_EQ(readFile("report.txt"), c.after) << c.name;
    }
}

TEST(ReportFile, WritesLongTextsWhole) {
    ScratchDirectory scratch;
    const std::string line(1500, 'q');
    appendLines({line, line});
    EXPECT_EQ(readFile("report.txt"), line + "\r\n" + line + "\r\n");
}

TEST(ReportFile, FailuresKeepWhatWasWritten) {
    ScratchDirectory scratch;
    std::filesystem::create_symlink("/dev/full", "report.txt");
    try {
        appendLines({"ab"});
        FAIL() << "wrote to a full device";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.text, FailureText::diskFull);
        EXPECT_EQ(failure.step, Step::writeHistory);
    }
    std::filesystem::remove("report.txt");
    std::filesystem::create_directory("report.txt");
    try {
        appendLines({"ab"});
        FAIL() << "appended to a directory";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.text, FailureText::pathFileAccessError);
        EXPECT_EQ(failure.step, Step::openHistory);
    }
}

TEST(ReportFile, WaitsForAnotherProcessThenGivesUp) {
    ScratchDirectory scratch;
    writeFile("report.txt", "");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        const int descriptor = open("report.txt", O_RDWR);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        fcntl(descriptor, F_SETLK, &lock);
        (void)!write(ready[1], "x", 1);
        sleep(5);
        _exit(0);
    }
    char signal;
    ASSERT_EQ(read(ready[0], &signal, 1), 1);
    try {
        appendLines({"ab"});
        ADD_FAILURE() << "appended to a locked file";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.text, FailureText::permissionDenied);
    }
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    EXPECT_EQ(readFile("report.txt"), "");
    appendLines({"ab"});
    EXPECT_EQ(readFile("report.txt"), "ab\r\n");
}

}  // namespace
}  // namespace talwnd
