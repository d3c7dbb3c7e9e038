#include "cmdline/options.h"

#include <algorithm>

namespace talwnd {
namespace {

struct OptionName {
    std::string_view name;
    bool Options::*flag;
};

constexpr OptionName optionNames[] = {
    {"--help", &Options::help},     {"-h", &Options::help}, {"--version", &Options::version},
    {"--follow", &Options::follow}, {"-f", &Options::follow}, {"--json", &Options::json},
};

const OptionName* optionNamed(std::string_view name) {
    const auto found = std::ranges::find(optionNames, name, &OptionName::name);
    return found == std::end(optionNames) ? nullptr : found;
}

bool isOption(const char* argument) { return argument[0] == '-'; }

// Which fault an argument that names no option has: a value after an
// option's own name, or none of the names.
UsageFault faultOf(std::string_view argument) {
    const std::size_t equals = argument.find('=');
    const bool longName = argument.starts_with("--");
    if (longName && equals != std::string_view::npos && optionNamed(argument.substr(0, equals)))
        return UsageFault::optionWithValue;
    return UsageFault::unknownOption;
}

}  // namespace

ParsedArguments parseArguments(std::span<const char* const> arguments) {
    ParsedArguments parsed;
    std::size_t next = 0;
    bool endMarked = false;  // by "--": whatever follows is an operand
    for (; next < arguments.size() && isOption(arguments[next]); ++next) {
        const std::string_view argument = arguments[next];
        if (argument == "--") {
            endMarked = true;
            ++next;
            break;
        }
        const OptionName* const option = optionNamed(argument);
        if (!option) {
            parsed.usageError = UsageError{faultOf(argument), argument};
            return parsed;
        }
        parsed.options.*option->flag = true;
    }
    parsed.options.operands = arguments.subspan(next);
    // An option after the operands is taken for a mistake rather than for a
    // part of the switches' command line.
    if (!endMarked) {
        const auto late = std::ranges::find_if(parsed.options.operands, isOption);
        if (late != parsed.options.operands.end())
            parsed.usageError = UsageError{UsageFault::optionAfterOperand, *late};
    }
    return parsed;
}

}  // namespace talwnd
