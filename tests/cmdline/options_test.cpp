/*
 * Runs parseArguments over a small option table of its own and checks both outcomes: the options
 * and operands it fills in, or the fault and the argument it stops at. Each case goes through
 * `parsed`, and `joined` turns its arguments into the label of a failure. The operands are
 * compared by address as well as by count, so the argument vectors must outlive the results.
 */
#include "cmdline/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talwnd {
namespace {

// A table with a row of each sort: flags with and without a short name, an
// option that takes a value, two outputs.
struct Output {
    char letter;
};
constexpr Output json{'j'};
constexpr Output csv{'c'};

struct Given {
    bool help = false;
    bool follow = false;
    // A default view has null data, which is how a missing --log is told from "--log=", whose
    // value is empty but present.
    std::string_view log;
    const Output* output = nullptr;
    std::span<const char* const> operands;
};

// Each row sets one of `flag`, `value` or `output`, and that choice decides what a match stores.
// Flags and outputs may be repeated, while `once` makes a second --log an error even with the same
// value.
constexpr OptionRow<Given, Output> rows[] = {
    {.name = "--help", .shortName = "-h", .usage = "", .withoutRun = true, .flag = &Given::help},
    {.name = "--follow", .shortName = "-f", .usage = "", .flag = &Given::follow},
    {.name = "--log", .usage = "", .value = &Given::log, .valueName = "FILE", .once = true},
    {.name = "--json", .usage = "", .output = &json},
    {.name = "--csv", .usage = "", .output = &csv},
};

// The operands in the result point into `arguments`, so pass a vector that lives as long as the
// result is used, not a temporary.
ParsedArguments<Given> parsed(const std::vector<const char*>& arguments) {
    return parseArguments<Given, Output>(rows, arguments);
}

// Used for failure messages only. A leading empty argument leaves no trace: {"", "/H"} reads "/H".
std::string joined(const std::vector<const char*>& arguments) {
    std::string text;
    for (const char* argument : arguments) text += std::string(text.empty() ? "" : " ") + argument;
    return text.empty() ? "(none)" : text;
}

TEST(Options, LeadingOptionsInAnyOrderAndRepeatedThenTheOperands) {
    const struct {
        std::vector<const char*> arguments;
        // Flags not listed here must stay false.
        const char* set;           // h, f: help, follow
        const char* log;           // the value of --log; none where null
        char output;               // the output's letter, or 0
        // Equals the number of arguments when there are no operands. A "--" that ends the options
        // is skipped: for {"--json", "--", "/H"} it is 2.
        std::size_t firstOperand;  // where the operands begin in `arguments`
    } cases[] = {
        {{}, "", nullptr, 0, 0},
        {{"/H", "/A"}, "", nullptr, 0, 0},
        {{"--help"}, "h", nullptr, 0, 1},
        {{"-h"}, "h", nullptr, 0, 1},
        {{"--follow", "/H"}, "f", nullptr, 0, 1},
        {{"-f"}, "f", nullptr, 0, 1},
        {{"--json", "x"}, "", nullptr, 'j', 1},
        {{"--help", "/H"}, "h", nullptr, 0, 1},
        // The same output again is no second output.
        {{"--json", "--help", "--json"}, "h", nullptr, 'j', 3},
        {{"--csv", "-f", "--csv", "-f", "-h"}, "hf", nullptr, 'c', 5},
        {{"--log=a b", "/H"}, "", "a b", 0, 1},
        {{"--log="}, "", "", 0, 1},
        {{"--log==x", "--json"}, "", "=x", 'j', 2},
        {{"--", "/H"}, "", nullptr, 0, 1},
        {{"--json", "--", "/H"}, "", nullptr, 'j', 2},
        // After "--", whatever follows is an operand, even "-x" and "--".
        {{"--", "-x", "--", "/a"}, "", nullptr, 0, 1},
        {{"--", "--"}, "", nullptr, 0, 1},
        {{"", "/H"}, "", nullptr, 0, 0},
        {{"x-", "/H"}, "", nullptr, 0, 0},
    };
    for (const auto& c : cases) {
        const ParsedArguments<Given> result = parsed(c.arguments);
        const std::string name = joined(c.arguments);
        EXPECT_FALSE(result.usageError) << name;
        const Given& given = result.options;
        const auto has = [&](char flag) { return std::string_view(c.set).find(flag) != std::string_view::npos; };
        EXPECT_EQ(given.help, has('h')) << name;
        EXPECT_EQ(given.follow, has('f')) << name;
        // The comparison of the text below can't tell a missing value from an empty one, since
        // both are equal to ""; the null check does.
        EXPECT_EQ(given.log.data() != nullptr, c.log != nullptr) << name;
        EXPECT_EQ(given.log, std::string_view(c.log ? c.log : "")) << name;
        EXPECT_EQ(given.output ? given.output->letter : 0, c.output) << name;
        // Same address, not just equal text: the operands have to be the tail of the caller's
        // array. With {"--help"} that is one past its end, with size 0.
        EXPECT_EQ(given.operands.data(), c.arguments.data() + c.firstOperand) << name;
        EXPECT_EQ(given.operands.size(), c.arguments.size() - c.firstOperand) << name;
    }
}

// Arguments are judged from left to right and the first fault wins, so "--follow=1" is reported
// before a later "--bogus". A valid --help doesn't hide a wrong argument after it. Short names
// match only as a whole, which makes "-f=x" an unknown option where "--follow=x" is a known one
// with an unwanted value.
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
        {{"--json=x"}, UsageFault::optionWithValue, "--json=x"},
        {{"--json", "--follow=1", "--bogus"}, UsageFault::optionWithValue, "--follow=1"},
        {{"--help", "--bogus"}, UsageFault::unknownOption, "--bogus"},
        {{"--bogus", "--help"}, UsageFault::unknownOption, "--bogus"},
        {{"--log"}, UsageFault::valueMissing, "--log"},
        {{"--log=a", "-f", "--log=b"}, UsageFault::givenTwice, "--log=b"},
        {{"--log=a", "--log=a"}, UsageFault::givenTwice, "--log=a"},
        // Two different outputs, in either order, however often each.
        {{"--json", "--csv"}, UsageFault::secondOutput, "--csv"},
        {{"--csv", "-f", "--csv", "--json", "--bogus"}, UsageFault::secondOutput, "--json"},
        {{"/H", "--follow"}, UsageFault::optionAfterOperand, "--follow"},
        {{"/H", "--help"}, UsageFault::optionAfterOperand, "--help"},
        {{"--json", "/H", "x", "-", "--bogus"}, UsageFault::optionAfterOperand, "-"},
        {{"/H", "--", "/A"}, UsageFault::optionAfterOperand, "--"},
    };
    for (const auto& c : cases) {
        const ParsedArguments<Given> result = parsed(c.arguments);
        const std::string name = joined(c.arguments);
        // Must be an ASSERT, because the next lines dereference the error. A failure here ends the
        // test, and the remaining cases are not run.
        ASSERT_TRUE(result.usageError) << name;
        EXPECT_EQ(result.usageError->fault, c.fault) << name;
        EXPECT_EQ(result.usageError->argument, c.argument) << name;
    }
}

}  // namespace
}  // namespace talwnd
