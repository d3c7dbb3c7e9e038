#include "cmdline/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talwnd {
namespace {

std::string joined(const std::vector<const char*>& arguments) {
    std::string text;
    for (const char* argument : arguments) text += std::string(text.empty() ? "" : " ") + argument;
    return text.empty() ? "(none)" : text;
}

TEST(Options, LeadingOptionsInAnyOrderAndRepeatedThenTheOperands) {
    const struct {
        std::vector<const char*> arguments;
        const char* set;           // h, v, f, j: help, version, follow, json
        std::size_t firstOperand;  // where the operands begin in `arguments`
    } cases[] = {
        {{}, "", 0},
        {{"/H", "/A"}, "", 0},
        {{"--help"}, "h", 1},
        {{"-h"}, "h", 1},
        {{"--version"}, "v", 1},
        {{"--follow", "/H"}, "f", 1},
        {{"-f"}, "f", 1},
        {{"--json", "x"}, "j", 1},
        {{"--help", "/H"}, "h", 1},
        {{"--json", "--help", "--json"}, "hj", 3},
        {{"-f", "--version", "-h"}, "hvf", 3},
        {{"--", "/H"}, "", 1},
        {{"--json", "--", "/H"}, "j", 2},
        // After "--", whatever follows is an operand, even "-x" and "--".
        {{"--", "-x", "--", "/a"}, "", 1},
        {{"--", "--"}, "", 1},
        {{"", "/H"}, "", 0},
        {{"x-", "/H"}, "", 0},
    };
    for (const auto& c : cases) {
        const ParsedArguments parsed = parseArguments(c.arguments);
        const std::string name = joined(c.arguments);
        EXPECT_FALSE(parsed.usageError) << name;
        const auto has = [&](char flag) { return std::string_view(c.set).find(flag) != std::string_view::npos; };
        EXPECT_EQ(parsed.options.help, has('h')) << name;
        EXPECT_EQ(parsed.options.version, has('v')) << name;
        EXPECT_EQ(parsed.options.follow, has('f')) << name;
        EXPECT_EQ(parsed.options.json, has('j')) << name;
        EXPECT_EQ(parsed.options.operands.data(), c.arguments.data() + c.firstOperand) << name;
        EXPECT_EQ(parsed.options.operands.size(), c.arguments.size() - c.firstOperand) << name;
    }
}

TEST(Options, UsageErrorsNameTheFirstWrongArgument) {
    const struct {
        std::vector<const char*> arguments;
        UsageFault fault;
        const char* argument;
    } cases[] = {
        {{"--bogus"}, UsageFault::unknownOption, "--bogus"},
        {{"-x"}, UsageFault::unknownOption, "-x"},
        {{"-"}, UsageFault::unknownOption, "-"},
        {{"--HELP"}, UsageFault::unknownOption, "--HELP"},
        {{"-H"}, UsageFault::unknownOption, "-H"},
        {{"-hf"}, UsageFault::unknownOption, "-hf"},
        {{"--bogus=x"}, UsageFault::unknownOption, "--bogus=x"},
        {{"-f=x"}, UsageFault::unknownOption, "-f=x"},
        {{"--follow=x"}, UsageFault::optionWithValue, "--follow=x"},
        {{"--help="}, UsageFault::optionWithValue, "--help="},
        {{"--json", "--version=1", "--bogus"}, UsageFault::optionWithValue, "--version=1"},
        {{"--help", "--bogus"}, UsageFault::unknownOption, "--bogus"},
        {{"--bogus", "--help"}, UsageFault::unknownOption, "--bogus"},
        {{"/H", "--follow"}, UsageFault::optionAfterOperand, "--follow"},
        {{"/H", "--version"}, UsageFault::optionAfterOperand, "--version"},
        {{"--json", "/H", "x", "-", "--bogus"}, UsageFault::optionAfterOperand, "-"},
        {{"/H", "--", "/A"}, UsageFault::optionAfterOperand, "--"},
    };
    for (const auto& c : cases) {
        const ParsedArguments parsed = parseArguments(c.arguments);
        const std::string name = joined(c.arguments);
        ASSERT_TRUE(parsed.usageError) << name;
        EXPECT_EQ(parsed.usageError->fault, c.fault) << name;
        EXPECT_EQ(parsed.usageError->argument, c.argument) << name;
    }
}

}  // namespace
}  // namespace talwnd
