/*
 * Checks the byte-to-glyph mapping in three ways: against the system's iconv table, against a
 * hand-written list of frame and control bytes, and by a rule that holds for all 256 bytes. The
 * list covers control bytes that the iconv comparison leaves out.
 */
#include "text/cp437.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace talwnd {
namespace {

// The C library's own code page 437 table, for the bytes it maps to
// printable characters.
std::string systemUtf8Of(iconv_t converter, std::uint8_t byte) {
    char in = static_cast<char>(byte);
    char out[8];
    char* inPointer = &in;
    char* outPointer = out;
    std::size_t inLeft = 1;
    std::size_t outLeft = sizeof out;
    // A failed conversion gives an empty string, which then shows up as a mismatch in the
    // comparison.
    if (::iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft) == static_cast<std::size_t>(-1)) return {};
    // iconv moves outPointer past what it wrote, so the distance from out is the glyph's length.
    return std::string(out, static_cast<std::size_t>(outPointer - out));
}

TEST(Cp437, PrintableBytesMatchTheSystemTable) {
    const iconv_t converter = ::iconv_open("UTF-8", "CP437");
    if (converter == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "no CP437 converter";
    // The counter is an int because a std::uint8_t would wrap from 0xFF to 0 and never end the
    // loop.
    for (int byte = 0x20; byte <= 0xFF; ++byte) {
        if (byte == 0x7F) continue;
        EXPECT_EQ(utf8OfCp437(static_cast<std::uint8_t>(byte)), systemUtf8Of(converter, static_cast<std::uint8_t>(byte)))
            << std::hex << byte;
    }
    ::iconv_close(converter);
}

TEST(Cp437, FrameAndControlBytesShowAsThePcDrawsThem) {
    const struct {
        std::uint8_t byte;
        const char* glyph;
    } cases[] = {
        {0xC9, "╔"}, {0xCD, "═"}, {0xBB, "╗"}, {0xBA, "║"}, {0xCC, "╠"}, {0xCA, "╩"},
        {0xB9, "╣"}, {0xC7, "╟"}, {0xC4, "─"}, {0xB6, "╢"}, {0xC8, "╚"}, {0xBC, "╝"},
        {0x00, " "}, {0x01, "☺"}, {0x07, "•"}, {0x0A, "◙"}, {0x0D, "♪"}, {0x1A, "→"},
        {0x1B, "←"}, {0x1F, "▼"}, {0x7F, "⌂"}, {0xFF, "\u00A0"},
    };
    for (const auto& c : cases) EXPECT_EQ(utf8OfCp437(c.byte), c.glyph) << std::hex << int{c.byte};
}

TEST(Cp437, NoGlyphIsAControlCharacter) {
    for (int byte = 0; byte <= 0xFF; ++byte) {
        const std::string_view glyph = utf8OfCp437(static_cast<std::uint8_t>(byte));
        // Must stop the test on an empty glyph, because the next line reads its first byte.
        ASSERT_FALSE(glyph.empty()) << byte;
        const auto lead = static_cast<unsigned char>(glyph[0]);
        EXPECT_TRUE(lead >= 0x20 && lead != 0x7F) << byte;
        // U+0080 to U+009F are encoded as C2 80 to C2 9F, so after C2 the second byte must be at
        // least A0. The no-break space for 0xFF, C2 A0, just passes.
        if (lead == 0xC2) {
            EXPECT_GE(static_cast<unsigned char>(glyph[1]), 0xA0) << byte;  // no C1 control
        }
    }
}

}  // namespace
}  // namespace talwnd
