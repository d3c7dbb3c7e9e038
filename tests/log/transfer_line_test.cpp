// The test logs' lines read back through the scan's own columns: each text
// stands where the scan takes it, and the scan makes the intended figures
// of it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include "log/log_line.h"
#include "log/log_scanner.h"
#include "support/generated_logs.h"

namespace talwnd {
namespace {

using testing::TransferFields;
using testing::transferLine;

// The whole text goes in as one piece, so its size fills both length arguments. The text must come
// without its line end, since the view's bytes are passed on as they are.
LogLine lineOf(std::string_view text) {
    LogLine line;
    keepInLine(line, text.data(), text.size(), text.size());
    return line;
}

// One case: `fields` is what gets written, the members from `kindLetter` to `rate` are the raw
// columns expected back, padding included, and `transfer` is the figures made of them.
struct ReadBack {
    const char* name;
    TransferFields fields;
    char kindLetter;
    std::string_view abortMark;
    char direction;
    std::string_view bytes;
    std::string_view minutes;
    std::string_view seconds;
    std::string_view rate;
    CompletedTransfer transfer;
};

// Columns are compared as text before the figures, because a number can come out right from a
// column that starts one place off: "7" and "      7" both read as 7. The second case's time is
// one character short, so its kind letter reads back as a blank.
TEST(TransferLine, EachFieldIsReadBackFromItsColumns) {
    const ReadBack cases[] = {
        {"two-digit minutes and seconds",
         {.direction = 's', .bytes = "975756", .minutes = "10", .seconds = "49", .rate = "1501.6"},
         '1', " 1", 's', " 975756", "10", "49", " 1501.6", {975756, 10, 49, 1501.6}},
        {"narrow texts padded on the left",
         {.time = "9:05:33", .direction = 'R', .bytes = "7", .minutes = "0", .seconds = "5", .rate = "1"},
         ' ', " 1", 'R', "      7", " 0", " 5", "      1", {7, 0, 5, 1}},
        {"every column filled",
         {.direction = 'S', .bytes = "2147483", .minutes = "99", .seconds = "99", .rate = "9.99E99"},
         '1', " 1", 'S', "2147483", "99", "99", "9.99E99", {2147483, 99, 99, 9.99e99}},
    };
    for (const ReadBack& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = transferLine(c.fields);
        // What lies from `keptLineBytes` on is the file name alone, so the kept part ends exactly
        // with the rate.
        EXPECT_EQ(text.substr(keptLineBytes), " FILE.ZIP") << "the file name follows the rate";
        const LogLine line = lineOf(text);
        EXPECT_EQ(letterAt(line, logColumns.kindLetter), c.kindLetter);
        EXPECT_EQ(lineField(line, logColumns.abortMark), c.abortMark);
        EXPECT_EQ(letterAt(line, logColumns.direction), c.direction);
        EXPECT_EQ(lineField(line, logColumns.bytes), c.bytes);
        EXPECT_EQ(lineField(line, logColumns.minutes), c.minutes);
        EXPECT_EQ(lineField(line, logColumns.seconds), c.seconds);
        EXPECT_EQ(lineField(line, logColumns.rate), c.rate);
        const CompletedTransfer transfer = completedTransferOf(line);
        EXPECT_EQ(transfer.bytes, c.transfer.bytes);
        EXPECT_EQ(transfer.minutes, c.transfer.minutes);
        EXPECT_EQ(transfer.seconds, c.transfer.seconds);
        EXPECT_EQ(transfer.rate, c.transfer.rate);
    }
}

// Each case overruns one column by one character, such as eight digits in the seven of the byte
// count. A text let through at that width would push every later column to the right.
TEST(TransferLine, ATextWiderThanItsColumnsIsRefused) {
    const TransferFields wide[] = {
        {.time = "114:05:33"},  {.abortMark = " 1 "},  {.bytes = "12345678"},
        {.minutes = "100"},     {.seconds = "100"},    {.rate = "1650.555"},
    };
    for (const TransferFields& fields : wide) EXPECT_THROW(transferLine(fields), std::length_error);
}

// The word "Aborted" has seven letters and fills the byte column exactly; the rest of the reason
// runs on into the columns behind it.
TEST(TransferLine, AnAbortLineIsOneOfItsDirection) {
    const LogLine upload = lineOf(testing::abortLine('s', "Aborted: carrier lost"));
    EXPECT_TRUE(isAbortLine(upload));
    EXPECT_FALSE(isSkipLine(upload));
    EXPECT_EQ(directionOf(upload), Direction::upload);
    EXPECT_EQ(lineField(upload, logColumns.bytes), "Aborted");
    EXPECT_EQ(directionOf(lineOf(testing::abortLine('R', "Aborted"))), Direction::download);
}

// The large generated logs give the minutes and seconds their full two digits.
TEST(TransferLine, AMixedLogsTransfersTakeEveryMinuteAndSecond) {
    const std::string log = testing::mixedLog(std::size_t{1} << 16);
    float mostMinutes = 0;
    float mostSeconds = 0;
    // `end` stands on the CR, so the line excludes its line end and the next one starts two bytes
    // on. A tail without CR LF is not visited.
    for (std::size_t start = 0, end; (end = log.find("\r\n", start)) != std::string::npos; start = end + 2) {
        const LogLine line = lineOf(std::string_view(log).substr(start, end - start));
        // These lines hold words where a transfer has its numbers, so they must be passed over
        // before figures are made.
        if (isSkipLine(line) || isAbortLine(line)) continue;
        const CompletedTransfer transfer = completedTransferOf(line);
        mostMinutes = std::max(mostMinutes, transfer.minutes);
        mostSeconds = std::max(mostSeconds, transfer.seconds);
    }
    // With only one digit of a field getting through, no maximum could exceed 9.
    EXPECT_EQ(mostMinutes, 90);
    EXPECT_EQ(mostSeconds, 59);
}

}  // namespace
}  // namespace talwnd
