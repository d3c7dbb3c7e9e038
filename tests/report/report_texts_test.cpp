/*
 * Checks the strings that buildReportTexts makes from a set of totals. Each test fills a
 * TransferTotals, builds the texts and picks a figure by the value it shows, not by its position.
 * paddedText reads the stored padded form, while reportTextOf gives the bare text.
 */
#include "report/report_texts.h"

#include <gtest/gtest.h>

namespace talwnd {
namespace {

// The padded report text of the figure that shows `value`.
const std::string& paddedText(const ReportTexts& texts, FigureValue value) {
    return texts.padded[figureShowing(value)];
}

// One transfer makes the sum of rates equal to the average, so a case can state the average it
// wants directly.
TransferTotals withUploadAverage(double average) {
    TransferTotals totals;
    totals.uploads.transfers = 1;
    totals.uploads.rateSum = average;
    return totals;
}

// Further decimals are dropped, not rounded: 2345.678 gives 2345.6. A whole value has no point, so
// 0 gives "0" but 0.05 gives ".0". Texts are right-aligned in seven places, and a longer one such
// as 12345.6 grows past them.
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
        EXPECT_EQ(paddedText(buildReportTexts(withUploadAverage(c.average)), averageOf(Direction::upload)), c.text)
            << c.average;
}

// Widths are minimums: .5 aborts fill three places, 1234 take five. The place before the digits is
// the sign's, blank unless the value is negative.
TEST(ReportTexts, FiguresArePaddedToTheirWidths) {
    TransferTotals totals;
    totals.uploads.bytes = 1234567;
    totals.downloads.bytes = 2147483647;
    totals.totalBytes = -2147483647 - 1;
    totals.downloads.transfers = 123456;
    totals.downloads.aborts = 1234;
    totals.uploads.aborts = 0.5f;
    const ReportTexts texts = buildReportTexts(totals);
    const struct {
        FigureValue value;
        const char* text;
    } cases[] = {
        {shows(Total::uploadTransfers), "    0"},
        {shows(Total::uploadBytes), "  1234567"},
        {shows(Total::uploadAborts), " .5"},
        {shows(Total::downloadTransfers), " 123456"},
        {shows(Total::downloadBytes), " 2147483647"},
        {shows(Total::downloadAborts), " 1234"},
        {shows(Total::totalBytes), "-2147483648"},
        {sumOf(Total::uploadTransfers, Total::downloadTransfers), " 123456"},
        {sumOf(Total::uploadAborts, Total::downloadAborts), " 1234.5"},
    };
    for (const auto& c : cases) EXPECT_EQ(paddedText(texts, c.value), c.text) << c.text;
}

// Only the minutes are padded, to at least seven places. The seconds follow the colon as they are:
// 7 gets no leading zero, and 117 is not carried into the minutes.
TEST(ReportTexts, TimesJoinMinutesAndSeconds) {
    TransferTotals totals;
    totals.uploads.minutes = 12;
    totals.uploads.seconds = 7;
    totals.downloads.minutes = 1234567;
    totals.downloads.seconds = 117;
    EXPECT_EQ(paddedText(buildReportTexts(totals), shows(Total::uploadMinutes)), "     12:7");
    EXPECT_EQ(paddedText(buildReportTexts(totals), shows(Total::downloadMinutes)), " 1234567:117");
    totals.uploads.minutes = 0;
    totals.uploads.seconds = 0;
    EXPECT_EQ(paddedText(buildReportTexts(totals), shows(Total::uploadMinutes)), "      0:0");
}

// What each figure of the summary shows, in the report's text without its
// padding: a time's minutes and seconds apart, an average cut.
TEST(ReportTexts, EachFiguresTextWithoutPadding) {
    TransferTotals totals;
    totals.uploads.transfers = 2;
    // 4691.3 over two transfers is 2345.65, cut to 2345.6. Downloads without transfers count as an
    // average of 0, so the mean is 2345.65 / 2 = 1172.825, shown as 1172.8.
    totals.uploads.rateSum = 4691.3;
    totals.uploads.minutes = 1234567;
    totals.uploads.seconds = 117;
    totals.downloads.aborts = 1234;
    totals.totalBytes = -5;
    const ReportTexts texts = buildReportTexts(totals);
    const struct {
        FigureValue value;
        const char* text;
    } cases[] = {
        {shows(Total::uploadTransfers), "2"},
        {averageOf(Direction::upload), "2345.6"},
        {shows(Total::uploadMinutes), "1234567"},
        {shows(Total::uploadSeconds), "117"},
        {shows(Total::downloadMinutes), "0"},
        {shows(Total::downloadSeconds), "0"},
        {shows(Total::downloadAborts), "1234"},
        {sumOf(Total::uploadAborts, Total::downloadAborts), "1234"},
        {meanOfAverages, "1172.8"},
        {shows(Total::totalBytes), "-5"},
        {shows(Total::downloadBytes), "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(reportTextOf(texts, figureShowing(c.value)), c.text) << c.text;
}

}  // namespace
}  // namespace talwnd
