#pragma once
// A fixed block of bytes on their way to the standard output: one whole
// terminal refresh, or the pending part of the redirected stream. Filled
// without touching the heap.

#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace talwnd {

struct OutputBuffer {
    static constexpr std::size_t capacity = 64 * 1024;
    // Left unset, as only the first `length` bytes are ever read: a display
    // held for the whole run is then made at its first use, in zero-filled
    // storage, not copied whole from the program file.
    std::array<char, capacity> bytes;
    std::size_t length = 0;

    std::string_view view() const { return {bytes.data(), length}; }
    std::size_t room() const { return capacity - length; }
    // The caller makes sure the text fits.
    void append(std::string_view text) {
        std::memcpy(bytes.data() + length, text.data(), text.size());
        length += text.size();
    }
    void append(char c) { bytes[length++] = c; }
};

}  // namespace talwnd
