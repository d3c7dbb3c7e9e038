/*
 * Checks how readLine cuts the log's bytes into lines, how lineField takes columns from them, and
 * how opening and reading report failure. The line tests write bimodem.log in a scratch directory,
 * call readLine until it returns false and then close the log themselves. The last test hands the
 * reader a callback and records, for a file and for a pipe, which block reads are announced as
 * ones that may wait.
 */
#include "log/log_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "base/failure.h"
#include "support/scratch_directory.h"

namespace talwnd {
namespace {

using testing::ScratchDirectory;
using testing::writeFile;

// The kept parts of all lines of a log, read through a buffer of the given
// size, so that every place of a block boundary is tried.
std::vector<std::string> linesOf(std::string_view bytes, std::size_t bufferSize) {
    writeFile("bimodem.log", bytes);
    std::vector<char> buffer(bufferSize);
    LogReader reader{openLog(), buffer};
    std::vector<std::string> lines;
    // One LogLine is filled again for each line, so its bytes are copied out before the next call;
    // length marks their end.
    LogLine line;
    while (readLine(reader, line)) lines.emplace_back(line.bytes.data(), line.length);
    closeLog(reader.log);
    return lines;
}

struct Case {
    std::string_view name;
    // A view carries its length, so the sv literals below can hold NUL bytes.
    std::string_view bytes;
    std::vector<std::string> lines;
};

TEST(LogReader, SplitsLinesByTheirEnds) {
    using namespace std::string_view_literals;
    // A CR ends the line unless it follows an LF kept in the line. Such a CR is kept too, but the
    // next one ends the line: "a\n\r\rb" gives "a\n\r" and "b". The literals are split after \x1A
    // because e, f and c are hex digits and would join the escape.
    const Case cases[] = {
        {"empty log", "", {}},
        {"CR LF", "ab\r\ncd\r\n", {"ab", "cd"}},
        {"CR alone", "ab\rcd\r", {"ab", "cd"}},
        {"last line without end", "ab\r\ncd", {"ab", "cd"}},
        {"empty lines", "\r\n\r\n", {"", ""}},
        {"LF after CR belongs to it, a second one starts a line", "ab\r\n\ncd\r\n", {"ab", "\ncd"}},
        {"lone LF stays in the line", "ab\ncd\r\n", {"ab\ncd"}},
        {"LF line ends make one line", "ab\ncd\nef\n", {"ab\ncd\nef\n"}},
        {"CR after a lone LF stays too", "ab\n\rcd\r\nef\r\n", {"ab\n\rcd", "ef"}},
        {"CR after a run of LFs", "a\n\n\rb\r\n", {"a\n\n\rb"}},
        {"second CR after LF CR ends the line", "a\n\r\rb\r\n", {"a\n\r", "b"}},
        {"NUL bytes dropped", "a\0b\r\0\nc\0\0"sv, {"ab", "c"}},
        {"NUL between LF and CR", "a\n\0\rb\r\n"sv, {"a\n\rb"}},
        {"only NULs", "\0\0\0"sv, {}},
        {"trailing NULs make no line", "ab\r\n\0\0"sv, {"ab"}},
        {"1Ah ends the data", "ab\r\ncd\x1A" "ef\r\n", {"ab", "cd"}},
        {"1Ah right after a line", "ab\r\n\x1A" "cd\r\n", {"ab"}},
        {"CR at the end of the data", "ab\r", {"ab"}},
        {"tab and escape stay", "a\tb\x1b[c\r\n", {"a\tb\x1b[c"}},
    };
    for (const Case& c : cases) {
        // A buffer of one byte parts every CR from its LF, so what the reader knows of the last
        // byte must outlive a block; 4096 holds each case whole.
        for (std::size_t size : {1u, 2u, 3u, 5u, 4096u}) {
            ScratchDirectory scratch;
            EXPECT_EQ(linesOf(c.bytes, size), c.lines) << c.name << ", buffer of " << size;
        }
    }
}

TEST(LogReader, KeepsTheFirst37BytesOfALineOfAnyLength) {
    ScratchDirectory scratch;
    const std::string head = "0123456789012345678901234567890123456";
    // The long line spans even the 65536-byte buffer, so its unkept rest must be passed over
    // across reads.
    const std::string log = head + std::string(100'000, 'x') + "\r\nnext\r\n";
    for (std::size_t size : {7u, 65536u}) {
        EXPECT_EQ(linesOf(log, size), (std::vector<std::string>{head, "next"}));
    }
}

TEST(LogReader, FieldsTakeWhatTheLineHas) {
    LogLine line;
    const std::string_view text = "123456789012345";
    std::copy(text.begin(), text.end(), line.bytes.begin());
    line.length = static_cast<std::uint8_t>(text.size());
    // Columns count from 1 and include both ends: 9 to 10 are the characters '9' and '0'.
    EXPECT_EQ(lineField(line, 9, 10), "90");
    EXPECT_EQ(lineField(line, 15, 21), "5");
    EXPECT_EQ(lineField(line, 16, 21), "");
    EXPECT_EQ(lineField(line, 26, 27), "");
}

TEST(LogFile, FailuresOfOpenAndRead) {
    ScratchDirectory scratch;
    try {
        openLog();
        FAIL() << "opened a missing log";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.text, FailureText::fileNotFound);
    }
    // A directory can be opened for reading, and only the read is refused, which brings the test
    // to the read failure.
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

// The reader says which reads may wait: a plain file's never, a pipe's
// once it has no bytes at hand while its writer is still there. A system
// that cannot tell (an emulator without at-hand reads) has every read wait.
TEST(LogReader, SaysBeforeWhichReadsItMayWait) {
    ScratchDirectory scratch;
    writeFile("bimodem.log", "ab\r\ncd\r\n");
    char probe[1];
    LogFile probed = openLog();
    // Probed through a handle of its own, so the reader below starts at the first byte. If the
    // system cannot tell, told is false and every expected wait becomes true.
    const bool told = readLogBlockAtHand(probed, probe).has_value();
    closeLog(probed);
    struct Calls {
        std::vector<bool> waits;
        // The pipe's write end, which the callback closes at the first wait; -1 means there is
        // none left to close.
        int writer = -1;
    } calls;
    const auto note = [](void* context, bool readWaits) {
        Calls& c = *static_cast<Calls*>(context);
        c.waits.push_back(readWaits);
        // The writer goes away as the pipe's reader waits: its read ends.
        if (readWaits && c.writer >= 0) ::close(std::exchange(c.writer, -1));
    };
    char buffer[4096];
    LogLine line;
    {
        LogReader reader{openLog(), buffer, 0, 0, false, false, note, &calls};
        while (readLine(reader, line)) {
        }
        closeLog(reader.log);
        // The first read takes all eight bytes and the second finds the end, hence two calls.
        EXPECT_EQ(calls.waits, (std::vector<bool>{!told, !told})) << "a plain file's block and its end";
    }
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // Written before the reader starts, so its first read has bytes at hand.
    ASSERT_EQ(::write(ends[1], "ab\r\n", 4), 4);
    calls = {{}, ends[1]};
    LogReader reader{{ends[0]}, buffer, 0, 0, false, false, note, &calls};
    std::vector<std::string> lines;
    while (readLine(reader, line)) lines.emplace_back(line.bytes.data(), line.length);
    closeLog(reader.log);
    EXPECT_EQ(lines, (std::vector<std::string>{"ab"}));
    // At the second read the pipe is empty with its writer open. The callback closes the writer,
    // so the read returns the end of the data; otherwise it would wait forever.
    EXPECT_EQ(calls.waits, (std::vector<bool>{!told, true})) << "the pipe's bytes, then its wait for more";
}

}  // namespace
}  // namespace talwnd
