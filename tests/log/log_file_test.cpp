#include "log/log_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <optional>

#include "base/failure.h"
#include "support/scratch_directory.h"

namespace talwnd {
namespace {

using testing::ScratchDirectory;
using testing::writeFile;

TEST(LogFile, FailuresOfOpenAndRead) {
    ScratchDirectory scratch;
    try {
        openLog();
        FAIL() << "opened a missing log";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.text, FailureText::fileNotFound);
    }
    std::filesystem::create_directory("bimodem.log");
    LogFile log = openLog();
    char buffer[16];
    EXPECT_FALSE(readLogBlockAtHand(log, buffer)) << "a refused read is left to readLogBlock";
    try {
        readLogBlock(log, buffer);
        FAIL() << "read a directory";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.text, FailureText::pathFileAccessError);
        EXPECT_EQ(failure.step, Step::readLog);
    }
    closeLog(log);
}

// A read at hand tells which reads would wait: a plain file's never, a
// pipe's once it has no bytes at hand while its writer is still there. A
// system that cannot tell (an emulator without at-hand reads) has every
// read wait.
TEST(LogFile, ReadsAtHandTellWhichReadsWouldWait) {
    ScratchDirectory scratch;
    writeFile("bimodem.log", "ab\r\ncd\r\n");
    char buffer[4096];
    LogFile file = openLog();
    const std::optional<std::size_t> first = readLogBlockAtHand(file, buffer);
    const bool told = first.has_value();
    if (told) {
        EXPECT_EQ(*first, 8u);
        EXPECT_EQ(readLogBlockAtHand(file, buffer), std::optional<std::size_t>{0}) << "the end is at hand too";
    }
    closeLog(file);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ASSERT_EQ(::write(ends[1], "ab\r\n", 4), 4);
    const LogFile pipe{ends[0]};
    EXPECT_EQ(readLogBlockAtHand(pipe, buffer), told ? std::optional<std::size_t>{4} : std::nullopt);
    EXPECT_FALSE(readLogBlockAtHand(pipe, buffer)) << "nothing at hand while the writer is there";
    ::close(ends[1]);
    if (!told) {
        EXPECT_EQ(readLogBlock(pipe, buffer), 4u) << "the bytes that no read at hand took";
    }
    EXPECT_EQ(readLogBlock(pipe, buffer), 0u);
    ::close(ends[0]);
}

}  // namespace
}  // namespace talwnd
