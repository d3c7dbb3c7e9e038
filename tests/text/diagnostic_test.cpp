// Every line for standard error has one form and goes out through one
// writer.

#include "text/diagnostic.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace talwnd {
namespace {

// What `write` sends to standard error, read back through a pipe.
template <typename Write>
std::string standardErrorOf(Write write) {
    int ends[2];
    EXPECT_EQ(pipe(ends), 0);
    const int saved = dup(STDERR_FILENO);
    dup2(ends[1], STDERR_FILENO);
    close(ends[1]);
    write();
    dup2(saved, STDERR_FILENO);
    close(saved);
    std::string text;
    char buffer[512];
    for (ssize_t count; (count = read(ends[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(count));
    close(ends[0]);
    return text;
}

TEST(Diagnostic, OneLineWithTheProgramsName) {
    EXPECT_EQ(standardErrorOf([] { EXPECT_TRUE(writeDiagnostic({"standard output: ", "No space left on device"})); }),
              "talwnd: standard output: No space left on device\n");
    EXPECT_EQ(standardErrorOf([] { EXPECT_TRUE(writeDiagnostic({})); }), "talwnd: \n");
}

TEST(Diagnostic, ALongMessageIsCutAndStillEndsTheLine) {
    const std::string longMessage(2 * diagnosticCapacity, 'x');
    const std::string line = standardErrorOf([&] { writeDiagnostic({longMessage}); });
    ASSERT_EQ(line.size(), diagnosticCapacity);
    EXPECT_EQ(line.substr(0, diagnosticPrefix.size()), diagnosticPrefix);
    EXPECT_EQ(line.back(), '\n');
}

// A message written past the writer would skip the form and the man page's
// list.
TEST(Diagnostic, NothingElseInTheProgramWritesToStandardError) {
    const std::filesystem::path source = std::filesystem::path(TALWND_SOURCE_DIR) / "src";
    const std::regex standardError(R"(STDERR_FILENO|\bstderr\b|std::cerr|std::clog|\b(write|writeAll)\s*\(\s*2\s*,)");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(source)) {
        if (!entry.is_regular_file() || entry.path().filename() == "diagnostic.cpp") continue;
        std::ifstream file(entry.path());
        std::string line;
        for (int number = 1; std::getline(file, line); ++number)
            EXPECT_FALSE(std::regex_search(line, standardError)) << entry.path() << ":" << number << ": " << line;
    }
}

}  // namespace
}  // namespace talwnd
