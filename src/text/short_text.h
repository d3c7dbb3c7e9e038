#pragma once
// A text of at most 32 bytes held by value, so that figures can be made
// without touching the heap.

#include <array>
#include <cstdint>
#include <string_view>

namespace talwnd {

struct ShortText {
    std::array<char, 32> chars{};
    std::uint8_t length = 0;

    std::string_view view() const { return {chars.data(), length}; }
    void append(char c) { chars[length++] = c; }
    void append(std::string_view text) {
        for (char c : text) append(c);
    }
};

}  // namespace talwnd
