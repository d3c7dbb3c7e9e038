/*
 * Checks how commandText picks its text: a CMDLINE value that is set, even to the empty string,
 * wins outright; otherwise a fixed name is joined with the arguments. A text too long for the
 * buffer loses its beginning.
 */
#include "cmdline/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace talwnd {
namespace {

std::string textOf(std::optional<std::string_view> cmdline, const std::vector<const char*>& arguments) {
    CommandLineBuffer buffer;
    // Copied into a string before `buffer` goes out of scope, so the result doesn't depend on
    // where commandText keeps its text.
    return std::string(commandText(cmdline, arguments, buffer));
}

TEST(CommandLine, CmdlineWhenSetElseTheFixedNameAndTheArguments) {
    const struct {
        const char* name;
        std::optional<std::string_view> cmdline;
        std::vector<const char*> arguments;
        const char* text;
    } cases[] = {
        {"no arguments", std::nullopt, {}, "talwnd"},
        {"one space before each argument", std::nullopt, {"/H", "/A"}, "talwnd /H /A"},
        {"arguments as they stand", std::nullopt, {"/a/h"}, "talwnd /a/h"},
        {"empty arguments keep their spaces", std::nullopt, {"", "/H"}, "talwnd  /H"},
        {"CMDLINE set: arguments ignored", std::string_view("talwnd /A"), {"/H"}, "talwnd /A"},
        {"CMDLINE empty: arguments ignored", std::string_view(""), {"/H"}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(textOf(c.cmdline, c.arguments), c.text) << c.name;
}

TEST(CommandLine, ATextLongerThanTheBufferKeepsItsEnd) {
    const std::string filler(5000, 'x');
    const std::string text = textOf(std::nullopt, {filler.c_str(), "/H"});
    ASSERT_EQ(text.size(), CommandLineBuffer{}.bytes.size());
    // The full text is 7 + 5000 + 3 = 5010 bytes; dropping the first 914, "talwnd " and 907 of the
    // x's, leaves 4096.
    EXPECT_EQ(text, std::string(4093, 'x') + " /H");
}

}  // namespace
}  // namespace talwnd
