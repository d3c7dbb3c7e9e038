#pragma once
// The command text that the switch scan reads: CMDLINE where the
// environment has it, else the program's name and its operands.

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace talwnd {

// Room for the joined operands; a longer text keeps its end, where the scan
// begins.
struct CommandLineBuffer {
    std::array<char, 4096> bytes{};
};

// `cmdline` as it stands when CMDLINE is set, even to the empty text, and
// the operands are ignored. Otherwise "talwnd" followed by each operand
// after one space, built in `buffer`: the fixed name rather than argv[0],
// whose path letters the scan would read, and which may be missing. Of a
// text longer than the buffer, its last 4096 bytes.
std::string_view commandText(std::optional<std::string_view> cmdline, std::span<const char* const> operands,
                             CommandLineBuffer& buffer);

}  // namespace talwnd
