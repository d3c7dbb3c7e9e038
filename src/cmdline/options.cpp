/*
 * Tells options by their leading "-" and cuts them at the first "="; the views returned point into
 * the caller's arguments.
 */
#include "cmdline/options.h"

namespace talwnd::options_detail {

bool isOption(const char* argument) { return argument[0] == '-'; }

NameAndValue splitOption(std::string_view argument) {
    const std::size_t equals = argument.find('=');
    if (!argument.starts_with("--") || equals == std::string_view::npos) return {argument, std::nullopt};
    // "--name=" yields an empty value, not none, so parseArguments still sees one given.
    return {argument.substr(0, equals), argument.substr(equals + 1)};
}

std::optional<UsageError> optionAmongOperands(std::span<const char* const> operands) {
    const auto late = std::ranges::find_if(operands, isOption);
    if (late == operands.end()) return std::nullopt;
    return UsageError{UsageFault::optionAfterOperand, *late};
}

}  // namespace talwnd::options_detail
