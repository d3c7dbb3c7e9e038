// The folders of src/ include one another in one direction only: the rules
// (base, text, log, report, cmdline) never include the speed machinery
// (speed) or the program (app), and each rule folder stands only on those
// below it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>

namespace talwnd {
namespace {

// What each folder may include, itself among them.
const std::map<std::string, std::set<std::string>> allowedIncludes = {
    {"base", {"base"}},
    {"text", {"base", "text"}},
    {"log", {"base", "text", "log"}},
    {"report", {"base", "text", "log", "report"}},
    {"cmdline", {"base", "cmdline"}},
    {"speed", {"base", "text", "log", "report", "speed"}},
    {"app", {"base", "text", "log", "report", "cmdline", "speed", "app"}},
};

TEST(IncludeDirections, EveryIncludeOfSrcGoesTheAllowedWay) {
    const std::filesystem::path source = std::filesystem::path(TALWND_SOURCE_DIR) / "src";
    const std::regex include(R"(^\s*#\s*include\s*"([^/"]+)/[^"]+")");
    int includes = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(source)) {
        if (!entry.is_regular_file()) continue;
        const std::string folder = entry.path().parent_path().filename().string();
        const auto allowed = allowedIncludes.find(folder);
        ASSERT_NE(allowed, allowedIncludes.end()) << "the folder of " << entry.path() << " has no place in the table";
        std::ifstream file(entry.path());
        std::string line;
        for (int number = 1; std::getline(file, line); ++number) {
            std::smatch match;
            if (!std::regex_search(line, match, include)) continue;
            ++includes;
            EXPECT_TRUE(allowed->second.contains(match[1].str()))
                << entry.path().lexically_relative(source).string() << ":" << number << " includes " << match[1]
                << "/, against the direction of the folders";
        }
    }
    EXPECT_GT(includes, 100);  // the files were read
}

}  // namespace
}  // namespace talwnd
