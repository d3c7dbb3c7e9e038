/*
 * Checks that a field cut from a line shorter than its columns holds just the characters present.
 */
#include "log/log_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace talwnd {
namespace {

TEST(LogLine, FieldsTakeWhatTheLineHas) {
    LogLine line;
    const std::string_view text = "123456789012345";
    std::copy(text.begin(), text.end(), line.bytes.begin());
    line.length = static_cast<std::uint8_t>(text.size());
    EXPECT_EQ(lineField(line, logColumns.abortMark), "90");
    // Column 15 is the last one filled, so this field keeps one character of its seven.
    EXPECT_EQ(lineField(line, logColumns.bytes), "5");
    EXPECT_EQ(lineField(line, {16, 21}), "");
    EXPECT_EQ(lineField(line, logColumns.minutes), "");
}

}  // namespace
}  // namespace talwnd
