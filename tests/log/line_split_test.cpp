/*
 * Checks how the log's bytes are cut into lines, by writing each sample to a log file in a scratch
 * directory and splitting the whole file through a buffer of a chosen size. The lines found must
 * not depend on that size, so each sample is split several times and compared with the same
 * expected list.
 */
#include "log/line_split.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scratch_directory.h"
#include "support/whole_log.h"

namespace talwnd {
namespace {

using testing::ScratchDirectory;
using testing::splitWholeLog;
using testing::writeFile;

struct Case {
    std::string_view name;
    std::string_view bytes;
    std::vector<std::string> lines;
};

// Through buffers of every small size, so that a block ends between any two
// bytes: between a carriage return and its line feed, inside runs of NULs.
TEST(LineSplit, SplitsLinesByTheirEnds) {
    using namespace std::string_view_literals;
    // A sample that holds NULs needs the sv suffix, or its view would stop at the first one. The
    // literals are broken after \x1A because the hex escape would otherwise take the letters that
    // follow as more digits.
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
        for (std::size_t size : {1u, 2u, 3u, 5u, 4096u}) {
            ScratchDirectory scratch;
            writeFile("bimodem.log", c.bytes);
            EXPECT_EQ(splitWholeLog(size), c.lines) << c.name << ", buffer of " << size;
        }
    }
}

TEST(LineSplit, KeepsTheLineUpToItsLastColumnReadWhateverItsLength) {
    ScratchDirectory scratch;
    const std::string head = "0123456789012345678901234567890123456";
    ASSERT_EQ(head.size(), keptLineBytes);
    writeFile("bimodem.log", head + std::string(100'000, 'x') + "\r\nnext\r\n");
    // A block of 7 bytes makes the kept head come together from six blocks, and one of 65536 ends
    // among the x's. Either way the dropped rest must still be searched for its line end, or
    // "next" would be lost.
    for (std::size_t size : {7u, 65536u}) EXPECT_EQ(splitWholeLog(size), (std::vector<std::string>{head, "next"}));
}

}  // namespace
}  // namespace talwnd
