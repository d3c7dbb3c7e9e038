/*
 * Checks the JSON form of a report, in which each figure carries its value as a number and its
 * text as the report shows it. Totals are filled in directly, without a log, and the texts are
 * built from the same totals, so the two can be set against each other. One test fixes the whole
 * object; the others pick out single members for exactness, or look at failures and the escaping
 * of their texts.
 */
#include "report/json_summary.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <limits>
#include <regex>
#include <string>

#include "base/failure.h"

#include "support/derived_figures.h"

namespace talwnd {
namespace {

using testing::uploadAverageRate;

std::string summaryOf(const TransferTotals& totals) {
    return jsonSummary(totals, buildReportTexts(totals), "12-20-2026");
}

// The member `name` of `group`: its value and text, as written.
struct Member {
    std::string value;
    std::string text;
};

// The groups use the same member names, so the search starts at the group's opening and takes the
// first match from there. The value runs to the next comma and the text to the next quote, which
// suits figures, as they contain neither.
Member memberOf(const std::string& json, const std::string& group, const std::string& name) {
    const std::size_t start = json.find("\"" + group + "\": {");
    std::smatch match;
    // The match refers to characters of `rest`, so `rest` has to be a named string that lives
    // until the results are copied out.
    const std::string rest = json.substr(start);
    const std::regex member("\"" + name + "\": \\{\"value\": ([^,]+), \"text\": \"([^\"]*)\"\\}");
    if (start == std::string::npos || !std::regex_search(rest, match, member)) return {"missing", "missing"};
    return {match[1], match[2]};
}

TEST(JsonSummary, EveryFigureInItsPlaceWithTheReportsText) {
    TransferTotals totals;
    totals.uploads = {.transfers = 17, .bytes = 3607260, .aborts = 1, .rateSum = 25528, .minutes = 38, .seconds = 47};
    totals.downloads = {
        .transfers = 20, .bytes = 3068030, .aborts = 3, .rateSum = 31659.2, .minutes = 33, .seconds = 26};
    totals.totalBytes = 6675290;
    const auto figure = [](const char* value, const char* text) {
        return std::string("{\"value\": ") + value + ", \"text\": \"" + text + "\"}";
    };
    EXPECT_EQ(summaryOf(totals),
              "{\"date\": \"12-20-2026\", \"uploads\": {\"transfers\": " + figure("17", "17") +
                  ", \"bytes\": " + figure("3607260", "3607260") + ", \"aborts\": " + figure("1", "1") +
                  ", \"average_bps\": " + figure("1501.6470588235295", "1501.6") +
                  ", \"minutes\": " + figure("38", "38") + ", \"seconds\": " + figure("47", "47") +
                  "}, \"downloads\": {\"transfers\": " + figure("20", "20") + ", \"bytes\": " +
                  figure("3068030", "3068030") + ", \"aborts\": " + figure("3", "3") + ", \"average_bps\": " +
                  figure("1582.96", "1582.9") + ", \"minutes\": " + figure("33", "33") +
                  ", \"seconds\": " + figure("26", "26") + "}, \"total\": {\"transfers\": " + figure("37", "37") +
                  ", \"bytes\": " + figure("6675290", "6675290") + ", \"aborts\": " + figure("4", "4") +
                  ", \"average_bps\": " + figure("1542.3035294117649", "1542.3") + "}, \"failure\": null}\n");
}

// Integers as integers, other values as the shortest text that reads back
// to the same double, a single widened exactly, and null where not finite
// while the text stays the report's.
TEST(JsonSummary, ValuesReadBackExactly) {
    // 0.1f separates the two precisions. The upload aborts are a float and show as .1, while their
    // sum with the downloads is a double and shows as .1000000014901161, though both have the same
    // value. Exponents differ likewise, E for a float and D for a double.
    TransferTotals totals;
    totals.uploads.aborts = 0.1f;
    totals.uploads.seconds = 1e30f;
    totals.uploads.transfers = 3;
    totals.uploads.rateSum = 1;
    totals.downloads.bytes = -2147483647 - 1;
    totals.downloads.minutes = 1e22;
    totals.downloads.transfers = 1;
    // Set directly, as adding rates up to an infinity would end in a failure instead.
    totals.downloads.rateSum = std::numeric_limits<double>::infinity();
    const std::string json = summaryOf(totals);
    const struct {
        const char* group;
        const char* name;
        const char* value;
        const char* text;
    } cases[] = {
        {"uploads", "aborts", "0.10000000149011612", ".1"},
        {"uploads", "seconds", "1.0000000150474662e+30", "1E+30"},
        {"uploads", "average_bps", "0.3333333333333333", ".3"},
        {"downloads", "bytes", "-2147483648", "-2147483648"},
        {"downloads", "minutes", "1e+22", "1D+22"},
        {"downloads", "average_bps", "null", ""},
        {"total", "aborts", "0.10000000149011612", ".1000000014901161"},
    };
    const ReportTexts texts = buildReportTexts(totals);
    for (const auto& c : cases) {
        const Member member = memberOf(json, c.group, c.name);
        EXPECT_EQ(member.value, c.value) << c.group << " " << c.name;
        // An empty text marks the case whose text is compared with the report's own below.
        if (*c.text) {
            EXPECT_EQ(member.text, c.text) << c.group << " " << c.name;
        }
    }
    // Where the value is not finite, the text is still the report's.
    EXPECT_EQ(memberOf(json, "downloads", "average_bps").text,
              reportTextOf(texts, figureShowing(averageOf(Direction::download))));
    // Two empty texts would also be equal, so the text must be shown to exist.
    EXPECT_NE(memberOf(json, "downloads", "average_bps").text, "");
    const std::string average = memberOf(json, "uploads", "average_bps").value;
    double read = 0;
    std::from_chars(average.data(), average.data() + average.size(), read);
    // One third has no exact decimal form, so equal bits show that the digits written are enough
    // to restore the double.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(read), std::bit_cast<std::uint64_t>(uploadAverageRate(totals)));
}

TEST(JsonSummary, AFailureAloneWithItsTextAndLocation) {
    EXPECT_EQ(jsonFailure("Overflow", "0002:0040"),
              "{\"failure\": {\"text\": \"Overflow\", \"location\": \"0002:0040\"}}\n");
    EXPECT_EQ(jsonFailure("a \"b\" \\ \x01", "x"),
              "{\"failure\": {\"text\": \"a \\\"b\\\" \\\\ \\u0001\", \"location\": \"x\"}}\n");
}

// Every text the object can hold is printable ASCII.
TEST(JsonSummary, FailureTextsAreAscii) {
    // The loop counts up from 0 to `illegalFunctionCall`, so a failure text numbered after that
    // one would not be visited.
    for (int text = 0; text <= static_cast<int>(FailureText::illegalFunctionCall); ++text)
        for (const char c : failureTextOf(static_cast<FailureText>(text)))
            EXPECT_TRUE(c >= ' ' && c <= '~') << failureTextOf(static_cast<FailureText>(text));
}

}  // namespace
}  // namespace talwnd
