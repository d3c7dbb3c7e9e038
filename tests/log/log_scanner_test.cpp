/*
 * Checks the scan that turns log lines into transfer totals. The first tests write lines to a log
 * file, scan it whole and compare the totals and refreshes, or the failure that ended the scan.
 * Another hands random lines straight to completedTransferOf and compares the result with one
 * built from convertFieldInFull. The last runs stepScan over random line kinds, carrying its
 * ScanPlace from line to line, and compares the events with those of loopedScan. Both random tests
 * start from fixed seeds, so that a failure can be met again.
 */
#include "log/log_scanner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "base/failure.h"
#include "log/field_conversion.h"
#include "support/scratch_directory.h"
#include "support/whole_log.h"

namespace talwnd {
namespace {

using testing::ScratchDirectory;
using testing::writeFile;

struct Scan {
    TransferTotals totals;
    int refreshes = 0;
};

// Each line gets its CR LF here, so {""} is a log of one empty line while {} is an empty log. A
// Failure thrown by the scan passes through to the caller, which MalformedFieldsEndTheRun relies
// on.
Scan scanOf(const std::vector<std::string>& lines) {
    ScratchDirectory scratch;
    std::string log;
    for (const std::string& line : lines) log += line + "\r\n";
    writeFile("bimodem.log", log);
    Scan scan;
    resetTotals(scan.totals);
    testing::scanWholeLog(4096, scan.totals, [&](const TransferTotals&) { ++scan.refreshes; });
    return scan;
}

// A log line with the given direction letter and the five fields in their
// columns: bytes 15–21, minutes 26–27, seconds 29–30, rate 31–37.
std::string transfer(char direction, std::string_view bytes, std::string_view minutes,
                     std::string_view seconds, std::string_view rate) {
    // The prefix fills columns 1–11, the letter is column 12 and two spaces lead up to column 15.
    // Widths are not checked: the byte count and the rate must be 7 characters and minutes and
    // seconds 2 each, or the fields behind a wrong one leave their columns.
    std::string line = "14:05:33 1 " + std::string(1, direction) + "  ";
    line += bytes;
    line += "    ";
    line += minutes;
    line += ':';
    line += seconds;
    line += rate;
    line += " FILE.ZIP";
    return line;
}

// The space and 0 in columns 9 and 10 mark the abort; the lower-case s in column 12 counts as an
// upload just as S does.
const std::string abortUpload = "14:09:12 0 s  Aborted: carrier lost";
const std::string abortDownload = "14:09:12 0 R  Aborted: carrier lost";
const std::string skipD = "D 12-20-2026 session log";
const std::string skipC = "C Connect 14400";

TEST(LogScanner, AddsACompletedTransferFromItsColumns) {
    const Scan scan = scanOf({transfer('S', "  12345", " 2", "05", " 1650.5")});
    EXPECT_EQ(scan.totals.uploads.transfers, 1);
    EXPECT_EQ(scan.totals.uploads.bytes, 12345);
    EXPECT_EQ(scan.totals.uploads.minutes, 2.0f);
    EXPECT_EQ(scan.totals.uploads.seconds, 5.0f);
    EXPECT_EQ(scan.totals.uploads.rateSum, 1650.5);
    EXPECT_EQ(scan.totals.totalBytes, 12345);
    EXPECT_EQ(scan.totals.downloads.transfers, 0);
    EXPECT_EQ(scan.refreshes, 1);
}

// A line that is neither a skip line nor an abort is added as a transfer even when it has no
// fields, and in these cases it is a download where column 12 has no S. "14:09:1200 S" has 00 in
// columns 9 and 10, so it is no abort but an upload.
TEST(LogScanner, ClassifiesLines) {
    const struct {
        const char* name;
        std::vector<std::string> lines;
        double uploads, downloads;
        double uploadAborts, downloadAborts;
        // Equals uploads plus downloads in each case, since counting an abort or passing over a
        // skip line causes no refresh.
        int refreshes;
    } cases[] = {
        {"empty log", {}, 0, 0, 0, 0, 0},
        {"empty line is a download", {""}, 0, 1, 0, 0, 1},
        {"skip lines only", {skipD, skipC, skipD}, 0, 0, 0, 0, 0},
        {"skip line after a transfer", {transfer('R', "   1000", " 0", "05", " 1500.0"), skipD}, 0, 1, 0, 0, 1},
        {"lower-case d and c are transfers", {"d 12-20", "c connect"}, 0, 2, 0, 0, 2},
        {"upload abort at the end", {abortUpload}, 0, 0, 1, 0, 0},
        {"download abort at the end", {abortDownload}, 0, 0, 0, 1, 0},
        {"abort then transfer", {abortDownload, transfer('S', "    100", " 0", "01", " 1000.0")}, 1, 0, 0, 1, 1},
        {"abort, one skip line, transfer",
         {abortDownload, skipC, transfer('S', "    100", " 0", "01", " 1000.0")}, 1, 0, 0, 1, 1},
        // The line after the second skip line is counted as an abort and
        // then added as a transfer too.
        {"abort, two skip lines, transfer",
         {abortDownload, skipC, skipD, transfer('S', "    100", " 0", "01", " 1000.0")}, 1, 0, 1, 1, 1},
        {"abort mark on a skip line passed over from the start",
         {"D        0 s", transfer('R', "    100", " 0", "01", " 1000.0")}, 0, 1, 0, 0, 1},
        {"skip line before an abort is passed over",
         {skipD, abortUpload, abortUpload, transfer('R', "    100", " 0", "01", " 1000.0")}, 0, 1, 2, 0, 1},
        {"line ending before the abort mark", {"14:09:12 "}, 0, 1, 0, 0, 1},
        {"abort mark needs the space", {"14:09:1200 S"}, 1, 0, 0, 0, 1},
    };
    for (const auto& c : cases) {
        const Scan scan = scanOf(c.lines);
        EXPECT_EQ(scan.totals.uploads.transfers, c.uploads) << c.name;
        EXPECT_EQ(scan.totals.downloads.transfers, c.downloads) << c.name;
        EXPECT_EQ(scan.totals.uploads.aborts, c.uploadAborts) << c.name;
        EXPECT_EQ(scan.totals.downloads.aborts, c.downloadAborts) << c.name;
        EXPECT_EQ(scan.refreshes, c.refreshes) << c.name;
    }
}

// Halves go to the even neighbour: 12345.5 gives 12346 but 12344.5 gives 12344. Blanks inside a
// field are passed over, so "1 2 3 4" is 1234.
TEST(LogScanner, RoundsByteCountsToEven) {
    const Scan scan = scanOf({transfer('R', "12345.5", " 0", "00", "      0"),
                              transfer('S', "12344.5", " 0", "00", "      0"),
                              transfer('S', "1 2 3 4", " 0", "00", "      0")});
    EXPECT_EQ(scan.totals.downloads.bytes, 12346);
    EXPECT_EQ(scan.totals.uploads.bytes, 12344 + 1234);
}

// An exponent letter with no digits behind it adds nothing, so "1E" is 1 and not a failure.
TEST(LogScanner, TakesTheMinutesFieldAsANumber) {
    const Scan scan = scanOf({transfer('R', "      0", "1E", "07", " 2345.6")});
    EXPECT_EQ(scan.totals.downloads.minutes, 1);
    EXPECT_EQ(scan.totals.downloads.seconds, 7);
    EXPECT_EQ(scan.totals.downloads.rateSum, 2345.6);
}

// Some lines have two bad fields, to fix which one is reported: a bad minutes or seconds field
// comes before the rate's overflow. The third case also shows that "1%" passes as a byte count, as
// its failure is the rate's, while "1.5%" does not.
TEST(LogScanner, MalformedFieldsEndTheRun) {
    const struct {
        std::string line;
        FailureText text;
        Step step;
    } cases[] = {
        {transfer('R', "   1E10", " 0", "00", "      0"), FailureText::overflow, Step::byteField},
        {transfer('R', "-2.2E09", " 0", "00", "      0"), FailureText::overflow, Step::byteField},
        {transfer('R', "     1%", " 0", "00", "  1.5 %"), FailureText::typeMismatch, Step::rateField},
        {transfer('R', "   1.5%", " 0", "00", "      0"), FailureText::typeMismatch, Step::byteField},
        {transfer('R', "      1", " %", "00", "  9E999"), FailureText::typeMismatch, Step::minutesField},
        {transfer('R', "      1", " 1", "%0", "  9E999"), FailureText::typeMismatch, Step::secondsField},
        {transfer('R', "      1", " 1", "00", "  9E999"), FailureText::overflow, Step::rateField},
    };
    for (const auto& c : cases) {
        try {
            scanOf({c.line});
            // ADD_FAILURE, unlike FAIL, does not leave the test, so the remaining cases still run.
            ADD_FAILURE() << "no failure for " << c.line;
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.text, c.text) << c.line;
            EXPECT_EQ(failure.step, c.step) << c.line;
        }
    }
}

// Full lines, whose fields the scan takes a word at a time where they are
// plain, give the transfer of the field-by-field conversion, failures
// included.
TEST(LogScanner, FullLinesGiveTheTransferOfTheirFields) {
    static constexpr char alphabet[] = "  0123456789.-E%";
    // A xorshift generator, whose state must not start at zero, because it would then stay zero.
    std::uint64_t state = 2463534242u;
    const auto next = [&] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    // A field right-aligned as the log writes it, now and then with one
    // character changed to anything of the alphabet.
    const auto fill = [&](LogLine& line, Columns columns) {
        const int width = static_cast<int>(columns.width());
        const int decimals = next() % 3 == 0 ? static_cast<int>(next() % 5) : 0;
        const double magnitude = static_cast<double>(next() % 10'000'000) / std::pow(10.0, next() % 8);
        char text[64];
        std::snprintf(text, sizeof text, "%*.*f", width, decimals, magnitude);
        // A number too wide for its field gives way to a right-aligned 7. In the two minutes
        // columns 975756 becomes " 7", so that the copy below never cuts a number short.
        if (static_cast<int>(std::strlen(text)) > width) std::snprintf(text, sizeof text, "%*d", width, 7);
        // The size less one keeps the alphabet's closing NUL out of the draw.
        if (next() % 4 == 0) text[next() % static_cast<std::size_t>(width)] = alphabet[next() % (sizeof alphabet - 1)];
        std::memcpy(line.bytes.data() + columns.offset(), text, static_cast<std::size_t>(width));
    };
    for (int i = 0; i < 1'000'000; ++i) {
        LogLine line;
        line.length = keptLineBytes;
        line.bytes.fill(' ');
        fill(line, logColumns.bytes);
        fill(line, logColumns.minutes);
        fill(line, logColumns.seconds);
        fill(line, logColumns.rate);
        // A length of 0 to 36 cuts the line inside or before a field while the old characters stay
        // in the array, so a conversion that reads past the length gives a different result.
        if (next() % 8 == 0) line.length = static_cast<std::uint8_t>(next() % keptLineBytes);  // bytes left behind
        const auto field = [&](Columns columns) { return convertFieldInFull(lineField(line, columns)); };
        std::optional<CompletedTransfer> expected;
        const FieldNumber bytes = field(logColumns.bytes);
        const FieldNumber seconds = field(logColumns.seconds);
        const FieldNumber minutes = field(logColumns.minutes);
        const FieldNumber rate = field(logColumns.rate);
        // The bounds lie half a unit outside the 32-bit range because the value is rounded
        // afterwards: 2147483647.4 still gives 2147483647, but 2147483647.5 would go to the even
        // 2147483648.
        const bool fits = bytes.value > -2147483648.5 && bytes.value < 2147483647.5;
        if (bytes.error == FieldError::none && fits && seconds.error == FieldError::none &&
            minutes.error == FieldError::none && rate.error == FieldError::none)
            expected = CompletedTransfer{static_cast<std::int32_t>(std::nearbyint(bytes.value)),
                                         static_cast<float>(minutes.value), static_cast<float>(seconds.value),
                                         rate.value};
        // Shows all the bytes, including those behind a shortened length.
        const std::string text(line.bytes.data(), keptLineBytes);
        try {
            const CompletedTransfer transfer = completedTransferOf(line);
            ASSERT_TRUE(expected) << text;
            ASSERT_EQ(transfer.bytes, expected->bytes) << text;
            ASSERT_EQ(transfer.minutes, expected->minutes) << text;
            ASSERT_EQ(transfer.seconds, expected->seconds) << text;
            ASSERT_EQ(transfer.rate, expected->rate) << text;
        } catch (const Failure&) {
            // Only the fact of a failure is compared here; which field and text it names is left
            // to MalformedFieldsEndTheRun.
            ASSERT_FALSE(expected) << text;
        }
    }
}

// Lines known only by their kind, for the scan's rule alone.
struct KindLine {
    bool skip;
    // Independent of skip: a line may be both, and the rule then treats it differently from either
    // alone.
    bool abort;
    Direction direction;
    std::size_t index;
};

// The rule as a loop over the lines, read one after another, the way it is
// told: skip lines passed over; then, while the line is an abort or a skip
// line, a skip line passed over, an abort counted for the line then
// current, an abort line passed over, a skip line passed over; then the line
// added as a transfer. The scan ends wherever the lines run out.
std::vector<std::string> loopedScan(const std::vector<KindLine>& lines) {
    std::vector<std::string> events;
    std::size_t next = 0;
    KindLine line{};
    // At the end of the lines the current line stays as it was, and the callers return the events
    // gathered so far.
    const auto read = [&] {
        if (next == lines.size()) return false;
        line = lines[next++];
        return true;
    };
    for (;;) {
        if (!read()) return events;
        while (line.skip)
            if (!read()) return events;
        while (line.abort || line.skip) {
            if (line.skip && !read()) return events;
            // The line may have changed just above. For an abort, two skip lines and a transfer,
            // the second round passes over the second skip line, counts an abort with the
            // transfer's direction, and then leaves the loop to add that same line.
            events.push_back("abort " + std::to_string(static_cast<int>(line.direction)));
            if (line.abort && !read()) return events;
            if (line.skip && !read()) return events;
        }
        events.push_back("transfer " + std::to_string(line.index));
    }
}

// The rule one line at a time counts the same aborts and adds the same
// transfers, in the same order, as the loop, on every short sequence of
// line kinds and on long random ones.
TEST(LogScanner, StepsCountAndAddAsTheLoopDoes) {
    std::uint64_t state = 12345;
    const auto draw = [&](std::uint64_t n) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        // The high bits are used because the low bits of such a generator repeat after short
        // periods.
        return (state >> 33) % n;
    };
    for (int round = 0; round < 4000; ++round) {
        // The first 1000 rounds have 1 to 9 lines, so that scans often end in the middle of the
        // rule; the others have 200.
        std::vector<KindLine> lines(round < 1000 ? 1 + static_cast<std::size_t>(round % 9) : 200);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // Of the kinds, 0 is a skip line, 1 an abort, 2 both and the rest plain. Drawing from
            // 4 leaves one line in four plain, which makes long runs of skips and aborts; drawing
            // from 8 leaves five in eight.
            const std::uint64_t kind = draw(round % 3 == 0 ? 4 : 8);  // skip and abort lines, both, or plain
            lines[i] = {kind == 0 || kind == 2, kind == 1 || kind == 2,
                        draw(2) != 0 ? Direction::upload : Direction::download, i};
        }
        std::vector<std::string> stepped;
        ScanPlace place = ScanPlace::top;
        for (const KindLine& line : lines) {
            const ScanStep step = stepScan(place, line.skip, line.abort);
            // One step may do both, and the abort must be noted first, as the loop counts it
            // before it adds the line.
            if (step.countsAbort) stepped.push_back("abort " + std::to_string(static_cast<int>(line.direction)));
            if (step.addsTransfer) stepped.push_back("transfer " + std::to_string(line.index));
        }
        ASSERT_EQ(stepped, loopedScan(lines)) << "round " << round;
    }
}

}  // namespace
}  // namespace talwnd
