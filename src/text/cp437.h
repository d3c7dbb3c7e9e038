#pragma once
// Code page 437, the character set of every text the program shows, and the
// UTF-8 form in which a terminal shows each of its 256 bytes.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace talwnd {

// The glyph of a code page 437 byte as the PC screen shows it: the control
// bytes 01h–1Fh and 7Fh are the symbols of the PC character generator, and
// 00h is blank. Never a control character, so it is safe to send to a
// terminal as it stands.
std::string_view utf8OfCp437(std::uint8_t byte);
// The same glyph stored at `out` as four bytes, of which only its own (one
// to three) count; returns their number. One fixed-size store is cheaper per
// cell than a copy of the glyph's length.
std::size_t putUtf8OfCp437(char* out, std::uint8_t byte);

}  // namespace talwnd
