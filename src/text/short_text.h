#pragma once
// A text of at most 32 bytes held by value, so that figures can be made
// without touching the heap.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

// Copies exactly the text's bytes with two fixed-size moves that may overlap,
// cheaper for texts this short than a copy of any length.
inline void copyText(char* destination, const ShortText& text) {
    const std::size_t length = text.length;
    const char* const source = text.chars.data();
    if (length >= 16) {
        std::memcpy(destination, source, 16);
        std::memcpy(destination + length - 16, source + length - 16, 16);
    } else if (length >= 8) {
        std::memcpy(destination, source, 8);
        std::memcpy(destination + length - 8, source + length - 8, 8);
    } else if (length >= 4) {
        std::memcpy(destination, source, 4);
        std::memcpy(destination + length - 4, source + length - 4, 4);
    } else {
        for (std::size_t i = 0; i < length; ++i) destination[i] = source[i];
    }
}

}  // namespace talwnd
