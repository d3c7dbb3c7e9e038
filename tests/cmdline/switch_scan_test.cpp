#include "cmdline/switch_scan.h"

#include <gtest/gtest.h>

#include <string>

namespace talwnd {
namespace {

// The reports appended, as a text: "H" for the history block, "A" for the
// ANSI screen.
std::string reportsOf(std::string_view command) {
    std::string reports;
    scanSwitches(command, [&](Report report) { reports += report == Report::history ? 'H' : 'A'; });
    return reports;
}

TEST(SwitchScan, AppendsFromTheEndTowardsTheProgramName) {
    const struct {
        const char* command;
        const char* reports;
    } cases[] = {
        {"", ""},
        {"talwnd", ""},
        {"talwnd /h x", ""},
        {"talwnd /H", "H"},
        {"talwnd /A", "A"},
        {"talwnd /a", "A"},
        {"talwnd /h /A", "AH"},
        {"talwnd /a /h", "HA"},
        {"talwnd /h /h", "HH"},
        {"talwnd /A/H", "HA"},
        {"talwnd /H/A/H", "HAH"},
        {"talwnd /h data /a", "A"},
        {"C:\\UTIL\\TALWND /H", "H"},
        {"C:\\UT/A\\TALWND /H", "H"},
        {"talwnd x/Hx/H", "HH"},
        // Without the program's name the scan stops at the start of the text.
        {"/A x /H", "HA"},
        {"x/A /H", "HA"},
        {"prog /a /h", "HA"},
        {"/H", "HH"},
        {"x/H", "H"},
        {"/", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(reportsOf(c.command), c.reports) << '"' << c.command << '"';
}

}  // namespace
}  // namespace talwnd
