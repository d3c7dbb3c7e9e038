#include "cmdline/command_line.h"

#include <algorithm>

namespace talwnd {

std::string_view commandText(std::optional<std::string_view> cmdline, std::span<const char* const> operands,
                             CommandLineBuffer& buffer) {
    if (cmdline) return *cmdline;
    // Filled from the end backwards, so that only the text's end is kept
    // when it does not fit.
    char* const start = buffer.bytes.data();
    char* at = start + buffer.bytes.size();
    const auto prepend = [&](std::string_view text) {
        const std::size_t count = std::min(text.size(), static_cast<std::size_t>(at - start));
        at -= count;
        std::copy(text.end() - static_cast<std::ptrdiff_t>(count), text.end(), at);
    };
    for (auto operand = operands.rbegin(); operand != operands.rend(); ++operand) {
        prepend(*operand);
        prepend(" ");
    }
    prepend("talwnd");
    return {at, static_cast<std::size_t>(start + buffer.bytes.size() - at)};
}

}  // namespace talwnd
