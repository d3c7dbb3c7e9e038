#include "log/log_scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/failure.h"
#include "support/scratch_directory.h"

namespace talwnd {
namespace {

using testing::ScratchDirectory;
using testing::writeFile;

struct Scan {
    TransferTotals totals;
    int refreshes = 0;
};

Scan scanOf(const std::vector<std::string>& lines) {
    ScratchDirectory scratch;
    std::string log;
    for (const std::string& line : lines) log += line + "\r\n";
    writeFile("bimodem.log", log);
    std::vector<char> buffer(4096);
    LogReader reader{openLog(), buffer};
    Scan scan;
    resetTotals(scan.totals);
    scanLog(reader, scan.totals, [&](const TransferTotals&) { ++scan.refreshes; });
    closeLog(reader.log);
    return scan;
}

// A log line with the given direction letter and the five fields in their
// columns: bytes 15–21, minutes 26–27, seconds 29–30, rate 31–37.
std::string transfer(char direction, std::string_view bytes, std::string_view minutes,
                     std::string_view seconds, std::string_view rate) {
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

TEST(LogScanner, ClassifiesLines) {
    const struct {
        const char* name;
        std::vector<std::string> lines;
        double uploads, downloads;
        double uploadAborts, downloadAborts;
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

TEST(LogScanner, RoundsByteCountsToEven) {
    const Scan scan = scanOf({transfer('R', "12345.5", " 0", "00", "      0"),
                              transfer('S', "12344.5", " 0", "00", "      0"),
                              transfer('S', "1 2 3 4", " 0", "00", "      0")});
    EXPECT_EQ(scan.totals.downloads.bytes, 12346);
    EXPECT_EQ(scan.totals.uploads.bytes, 12344 + 1234);
}

TEST(LogScanner, TakesTheMinutesFieldAsANumber) {
    const Scan scan = scanOf({transfer('R', "      0", "1E", "07", " 2345.6")});
    EXPECT_EQ(scan.totals.downloads.minutes, 1);
    EXPECT_EQ(scan.totals.downloads.seconds, 7);
    EXPECT_EQ(scan.totals.downloads.rateSum, 2345.6);
}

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
            ADD_FAILURE() << "no failure for " << c.line;
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.text, c.text) << c.line;
            EXPECT_EQ(failure.step, c.step) << c.line;
        }
    }
}

}  // namespace
}  // namespace talwnd
