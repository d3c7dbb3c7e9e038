// The man page against the program: its table of failure locations holds
// exactly the steps of src/base/failure.h, written as the failure report
// writes them; its sections stand in the usual order; man finds nothing to
// warn about, in a locale with box-drawing characters and in one without.

#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/failure_report.h"
#include "base/failure.h"
#include "support/scratch_directory.h"

namespace talwnd::testing {
namespace {

namespace fs = std::filesystem;

std::string sourceFile(const char* path) { return readFile(fs::path(TALWND_SOURCE_DIR) / path); }

// A last line without a line end is left out: "a\nb" gives only "a".
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// The values of the enumerators of `enum class Step`, by name, as the
// header spells them.
std::map<std::string, std::uint32_t> stepsOfTheHeader() {
    const std::string header = sourceFile("src/base/failure.h");
    const std::size_t start = header.find("enum class Step");
    // The cut at the first "};" keeps constants elsewhere in the header from being taken for
    // steps.
    const std::string body = header.substr(start, header.find("};", start) - start);
    std::map<std::string, std::uint32_t> steps;
    const std::regex entry(R"((\w+)\s*=\s*0x([0-9A-Fa-f']+))");
    for (std::sregex_iterator it(body.begin(), body.end(), entry), end; it != end; ++it) {
        std::string digits = (*it)[2];
        // std::stoul stops at the first character that is no digit: 0001'0010 would give 1 instead
        // of 0x10010 if the separator stayed.
        std::erase(digits, '\'');
        steps[(*it)[1]] = static_cast<std::uint32_t>(std::stoul(digits, nullptr, 16));
    }
    return steps;
}

// The rows of the table under "Failure locations": location, then what it
// names.
std::map<std::string, std::string> locationsOfTheManPage() {
    // Only rows between the section's heading and the next .TE count, so other tables cannot add
    // any. A location not written as four and four upper-case digits with a tab after it is passed
    // over, and its step is then reported as missing.
    std::map<std::string, std::string> rows;
    bool inSection = false;
    const std::regex row(R"(([0-9A-F]{4}:[0-9A-F]{4})\t(.+))");
    for (const std::string& line : linesOf(sourceFile("docs/talwnd.1"))) {
        if (line == ".SS Failure locations") inSection = true;
        if (inSection && line == ".TE") break;
        std::smatch match;
        if (inSection && std::regex_match(line, match, row)) {
            // emplace keeps the first row and returns false for a second one with the same
            // location.
            EXPECT_TRUE(rows.emplace(match[1], match[2]).second) << "twice: " << match[1];
        }
    }
    return rows;
}

TEST(ManPage, FailureLocationsAreTheProgramsSteps) {
    const std::map<std::string, std::uint32_t> steps = stepsOfTheHeader();
    const std::map<std::string, std::string> rows = locationsOfTheManPage();
    // Without this, a header that no longer fits the pattern could give an empty map, and the
    // first loop would check nothing.
    ASSERT_GE(steps.size(), 10u) << "the header's steps were not found";
    std::map<std::string, std::string> written;
    for (const auto& [name, value] : steps) {
        const std::string location(locationText(static_cast<Step>(value)).view());
        written[location] = name;
        EXPECT_TRUE(rows.contains(location)) << name << " at " << location << " is missing from the man page";
    }
    for (const auto& [location, meaning] : rows)
        EXPECT_TRUE(written.contains(location)) << location << " (" << meaning << ") is no step of the program";
    // Two steps with the same value would meet the same row and pass both loops. The counts tell
    // them apart: 11 names against 10 rows, for example.
    EXPECT_EQ(rows.size(), steps.size());
}

TEST(ManPage, SectionsInTheUsualOrder) {
    std::vector<std::string> sections;
    for (const std::string& line : linesOf(sourceFile("docs/talwnd.1")))
        if (line.rfind(".SH ", 0) == 0) sections.push_back(line.substr(4));
    const std::vector<std::string> usual = {"NAME",     "SYNOPSIS", "DESCRIPTION", "OPTIONS",  "EXIT STATUS", "ENVIRONMENT",
                                            "FILES",    "NOTES",    "DIAGNOSTICS", "BUGS",        "EXAMPLES", "SEE ALSO"};
    EXPECT_EQ(sections, usual);
}

// In a locale without the box-drawing characters man formats for an ASCII
// terminal, and the frame falls back to ASCII; the test sets the locale
// itself, so the machine's does not matter.
TEST(ManPage, ManFindsNothingToWarnAbout) {
    if (std::system("command -v man >/dev/null 2>&1") != 0) GTEST_SKIP() << "man is not installed";
    const struct {
        const char* locale;
        const char* frameTop;  // the date box's top line in the page's EXAMPLES
    } cases[] = {
        {"C", "+=============+"},
        {"C.UTF-8", "\u2554\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2557"},
    };
    const std::string page = (fs::path(TALWND_SOURCE_DIR) / "docs" / "talwnd.1").string();
    for (const auto& c : cases) {
        ScratchDirectory scratch;
        const std::string command = std::string("env -u MANOPT -u MANROFFOPT LC_ALL=") + c.locale +
                                    " MANWIDTH=80 man --warnings -l '" + page + "' >page.txt 2>warnings.txt";
        EXPECT_EQ(std::system(command.c_str()), 0) << c.locale;
        EXPECT_EQ(readFile("warnings.txt"), "") << c.locale;
        EXPECT_NE(readFile("page.txt").find(c.frameTop), std::string::npos) << c.locale << ": no frame";
    }
}

}  // namespace
}  // namespace talwnd::testing
