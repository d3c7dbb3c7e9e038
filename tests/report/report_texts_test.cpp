/*
 * Checks the padded texts that buildReportTexts makes from TransferTotals. Each test sets only the
 * totals it needs and leaves the others at zero, then compares texts character by character,
 * blanks included.
 */
#include "report/report_texts.h"

#include <gtest/gtest.h>

namespace talwnd {
namespace {

// With a single transfer the average equals the rate sum, so a case can name its average directly.
TransferTotals withUploadAverage(double average) {
    TransferTotals totals;
    totals.uploads.transfers = 1;
    totals.uploads.rateSum = average;
    return totals;
}

// Digits past the first decimal are dropped toward zero, not rounded: 2345.678 gives 2345.6 and
// -12.75 gives -12.7. Whole averages show no point.
TEST(ReportTexts, AveragesAreCutToOneDecimal) {
    const struct {
        double average;
        const char* text;
    } cases[] = {
        {2345.678, " 2345.6"}, {2.5, "    2.5"},        {12.25, "   12.2"},     {12345.67, " 12345.6"},
        {0.05, "     .0"},     {0, "      0"},         {2400, "   2400"},     {99999.99, " 99999.9"},
        {123456.7, " 123456.7"}, {1234567.5, " 1234567.5"}, {-12.75, "  -12.7"}, {1e20, "  1D+20"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(buildReportTexts(withUploadAverage(c.average)).uploads.average, c.text) << c.average;
}

// A figure wider than its field grows to the right but keeps its leading sign column: 123456 takes
// seven characters.
TEST(ReportTexts, FiguresArePaddedToTheirWidths) {
    TransferTotals totals;
    totals.uploads.bytes = 1234567;
    totals.downloads.bytes = 2147483647;
    totals.totalBytes = -2147483647 - 1;
    totals.downloads.transfers = 123456;
    totals.downloads.aborts = 1234;
    totals.uploads.aborts = 0.5f;
    const ReportTexts texts = buildReportTexts(totals);
    EXPECT_EQ(texts.uploads.transfers, "    0");
    EXPECT_EQ(texts.uploads.bytes, "  1234567");
    EXPECT_EQ(texts.uploads.aborts, " .5");
    EXPECT_EQ(texts.downloads.transfers, " 123456");
    EXPECT_EQ(texts.downloads.bytes, " 2147483647");
    EXPECT_EQ(texts.downloads.aborts, " 1234");
    EXPECT_EQ(texts.combined.bytes, "-2147483648");
    EXPECT_EQ(texts.combined.transfers, " 123456");
    EXPECT_EQ(texts.combined.aborts, " 1234.5");
}

// Seconds are neither padded nor carried into minutes: 7 gives "12:7" and 117 stays 117.
TEST(ReportTexts, TimesJoinMinutesAndSeconds) {
    TransferTotals totals;
    totals.uploads.minutes = 12;
    totals.uploads.seconds = 7;
    totals.downloads.minutes = 1234567;
    totals.downloads.seconds = 117;
    EXPECT_EQ(buildReportTexts(totals).uploadTime, "     12:7");
    EXPECT_EQ(buildReportTexts(totals).downloadTime, " 1234567:117");
    totals.uploads.minutes = 0;
    totals.uploads.seconds = 0;
    EXPECT_EQ(buildReportTexts(totals).uploadTime, "      0:0");
}

}  // namespace
}  // namespace talwnd
