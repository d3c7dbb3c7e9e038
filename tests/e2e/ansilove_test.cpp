// The ANSI screen file as a real viewer sees it: ansilove renders talwnd.ans
// to a PNG whose size shows where the screen's text landed.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "support/run_talwnd.h"
#include "support/scratch_directory.h"

namespace talwnd::testing {
namespace {

bool ansiloveInstalled() { return std::system("command -v ansilove >/dev/null 2>&1") == 0; }

std::uint32_t bigEndian32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = at; i < at + 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[i]);
    return value;
}

TEST(AnsiloveTest, RendersTheAnsiScreenAsEightyColumnsDownToTheFramesLastRow) {
    if (!ansiloveInstalled()) GTEST_SKIP() << "ansilove is not installed";
    ScratchDirectory scratch;
    writeFile("bimodem.log",
              "D 12-19-2026 Bimodem 1.25 session log\r\n"
              "C Connect 14400/ARQ/V42BIS to THE ANSI ASYLUM BBS\r\n"
              "14:04:57 1 R  1156422    12:26 1549.2 ARCHIVE.ZIP\r\n"
              "14:09:25 1 S   975756    10:49 1501.6 ARCHIVE.ZIP\r\n"
              "14:23:41 0 R  Aborted: carrier lost        QMODEM45.ZIP\r\n"
              "14:25:54 1 S    70997     0:45 1555.6 NODELIST.A45\r\n");
    ASSERT_EQ(runTalwnd({.environment = {"CMDLINE=talwnd /A"}}).exitStatus, 0);
    ASSERT_FALSE(readFile("talwnd.ans").empty());

    const int status = std::system("ansilove -q -o screen.png talwnd.ans");
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "ansilove status " << status;

    const std::string png = readFile("screen.png");
    ASSERT_GE(png.size(), 24U);
    ASSERT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    ASSERT_EQ(png.substr(12, 4), "IHDR");
    // ansilove draws 80 columns of 8 pixels by default (9 only with -b 9), so
    // 640 wide; the image ends with the last row that holds a character,
    // 16 pixels a row. The frame's bottom border is on row 19 and the screen's
    // closing cursor moves to rows 20 to 23 draw nothing, so 19 × 16 = 304.
    EXPECT_EQ(bigEndian32(png, 16), 640U);
    EXPECT_EQ(bigEndian32(png, 20), 304U);
}

}  // namespace
}  // namespace talwnd::testing
