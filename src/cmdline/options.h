#pragma once
// The program's options: the leading arguments that begin with "-", up to
// the first that does not or a lone "--", which ends them and is dropped.
// What follows them, the operands, is the command line of the switch scan.

#include <optional>
#include <span>
#include <string_view>

namespace talwnd {

struct Options {
    bool help = false;     // --help, -h
    bool version = false;  // --version
    bool follow = false;   // --follow, -f
    bool json = false;     // --json
    // The arguments after the options.
    std::span<const char* const> operands;
};

enum class UsageFault : unsigned char {
    unknownOption,       // "--bogus", "-x", "--HELP"
    optionWithValue,     // "--follow=x", "--help="
    optionAfterOperand,  // "--follow" in "/H --follow"
};

struct UsageError {
    UsageFault fault;
    std::string_view argument;  // as given
};

// The options, or the first usage error among the arguments, which are the
// program's without its name. An option may come more than once and in any
// order.
struct ParsedArguments {
    Options options;
    std::optional<UsageError> usageError;
};
ParsedArguments parseArguments(std::span<const char* const> arguments);

}  // namespace talwnd
