#pragma once
// The options: the leading arguments that begin with "-", up to the first
// that does not or a lone "--", which ends them and is dropped. What follows
// them, the operands, is the command line of the switch scan.
//
// The program states its options once, as a table of rows (OptionRow); the
// parser, the usage text and their tests all read that table. `Options` is
// the program's own record of what was given, with a member `output`
// (const Output*, none until an output option is given) and a member
// `operands` (std::span<const char* const>).

#include <algorithm>
#include <optional>
#include <span>
#include <string_view>

namespace talwnd {

template <typename Options, typename Output>
struct OptionRow {
    std::string_view name;       // "--follow"
    std::string_view shortName{};  // "-f"; empty for none
    // What it does, for the usage text's list of options: its lines, each
    // ended by "\n".
    std::string_view usage;
    // Answered without a run (--help, --version).
    bool withoutRun = false;
    // Set where the option is given.
    bool Options::*flag = nullptr;
    // For an option that takes a value ("--name=VALUE"): where the value
    // goes, and what the usage text calls it.
    std::string_view Options::*value = nullptr;
    std::string_view valueName{};
    // Given once at most; an option that takes a value is.
    bool once = false;
    // For an output option, what the run writes. Two different output
    // options together are refused; the same one twice is not.
    const Output* output = nullptr;
};

enum class UsageFault : unsigned char {
    unknownOption,       // "--bogus", "-x", "--HELP"
    optionWithValue,     // "--follow=x", "--help="
    valueMissing,        // the name alone of an option that takes a value
    givenTwice,          // an option that may be given once, again
    secondOutput,        // an output option after a different one
    optionAfterOperand,  // "--follow" in "/H --follow"
};

struct UsageError {
    UsageFault fault;
    std::string_view argument;  // as given
};

template <typename Options>
struct ParsedArguments {
    Options options{};
    std::optional<UsageError> usageError;
};

namespace options_detail {

bool isOption(const char* argument);

// "--name=value" apart; no value where there is no "=" or the name is short.
struct NameAndValue {
    std::string_view name;
    std::optional<std::string_view> value;
};
NameAndValue splitOption(std::string_view argument);

// The first argument among the operands that begins with "-", as an error:
// an option after the operands is taken for a mistake rather than for a
// part of the switches' command line.
std::optional<UsageError> optionAmongOperands(std::span<const char* const> operands);

}  // namespace options_detail

// The options among the arguments, which are the program's without its
// name, or the first usage error among them. An option may come in any
// order, and more than once unless its row says otherwise.
template <typename Options, typename Output>
ParsedArguments<Options> parseArguments(std::span<const OptionRow<Options, Output>> rows,
                                        std::span<const char* const> arguments) {
    using namespace options_detail;
    ParsedArguments<Options> parsed;
    Options& options = parsed.options;
    const auto refused = [&](UsageFault fault, std::string_view argument) {
        parsed.usageError = UsageError{fault, argument};
        return parsed;
    };
    std::size_t next = 0;
    bool endMarked = false;  // by "--": whatever follows is an operand
    for (; next < arguments.size() && isOption(arguments[next]); ++next) {
        const std::string_view argument = arguments[next];
        if (argument == "--") {
            endMarked = true;
            ++next;
            break;
        }
        const NameAndValue given = splitOption(argument);
        const auto row = std::ranges::find_if(rows, [&](const OptionRow<Options, Output>& candidate) {
            return given.name == candidate.name || (!given.value && argument == candidate.shortName);
        });
        if (row == rows.end()) return refused(UsageFault::unknownOption, argument);
        const bool takesValue = row->value != nullptr;
        if (given.value && !takesValue) return refused(UsageFault::optionWithValue, argument);
        if (!given.value && takesValue) return refused(UsageFault::valueMissing, argument);
        const bool givenBefore = (row->flag && options.*row->flag) ||
                                 (takesValue && (options.*row->value).data() != nullptr) ||
                                 (row->output && options.output == row->output);
        if (row->once && givenBefore) return refused(UsageFault::givenTwice, argument);
        if (row->output && options.output && options.output != row->output)
            return refused(UsageFault::secondOutput, argument);
        if (row->flag) options.*row->flag = true;
        if (takesValue) options.*row->value = *given.value;
        if (row->output) options.output = row->output;
    }
    options.operands = arguments.subspan(next);
    if (!endMarked) parsed.usageError = optionAmongOperands(options.operands);
    return parsed;
}

}  // namespace talwnd
