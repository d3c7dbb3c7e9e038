#include "text/shell_quote.h"

#include <algorithm>

namespace talwnd {
namespace {

using Byte = unsigned char;

// The bytes, from the start of `text`, of a well-formed UTF-8 sequence
// that is kept as it is: 1 for printable ASCII, 0 for a byte to escape.
std::size_t keptSequence(std::string_view text) {
    const auto at = [&](std::size_t i) { return i < text.size() ? static_cast<Byte>(text[i]) : Byte{0}; };
    const Byte lead = at(0);
    if (lead >= 0x20 && lead < 0x7F) return 1;
    // The range of the second byte after each lead; the later bytes are
    // continuation bytes, 80h to BFh. C2h 80h to 9Fh are the C1 controls.
    struct Lead {
        Byte first, last;  // lead bytes
        Byte low, high;    // their second byte
        std::size_t length;
    };
    constexpr Lead leads[] = {{0xC2, 0xC2, 0xA0, 0xBF, 2}, {0xC3, 0xDF, 0x80, 0xBF, 2}, {0xE0, 0xE0, 0xA0, 0xBF, 3},
                              {0xE1, 0xEC, 0x80, 0xBF, 3}, {0xED, 0xED, 0x80, 0x9F, 3}, {0xEE, 0xEF, 0x80, 0xBF, 3},
                              {0xF0, 0xF0, 0x90, 0xBF, 4}, {0xF1, 0xF3, 0x80, 0xBF, 4}, {0xF4, 0xF4, 0x80, 0x8F, 4}};
    for (const Lead& form : leads) {
        if (lead < form.first || lead > form.last) continue;
        if (at(1) < form.low || at(1) > form.high) return 0;
        for (std::size_t i = 2; i < form.length; ++i)
            if (at(i) < 0x80 || at(i) > 0xBF) return 0;
        return form.length;
    }
    return 0;
}

// A byte's escape inside $'...', into `out`; its length.
std::size_t escapeOf(Byte byte, char* out) {
    constexpr std::string_view named = "abtnvfr";  // 07h to 0Dh
    out[0] = '\\';
    if (byte >= 0x07 && byte <= 0x0D) {
        out[1] = named[byte - 0x07];
        return 2;
    }
    out[1] = static_cast<char>('0' + (byte >> 6));
    out[2] = static_cast<char>('0' + ((byte >> 3) & 7));
    out[3] = static_cast<char>('0' + (byte & 7));
    return 4;
}

// The quoted form of the byte or sequence at the start of `text`, after
// the pieces before it, into `out` (8 bytes): its length, and in `taken`
// the bytes of `text` it stands for. `escaping` tells whether the piece
// before left the form in $'...' rather than between single quotes; a
// piece leaves it set for the next one.
std::size_t nextPiece(std::string_view text, bool& escaping, char* out, std::size_t& taken) {
    std::size_t length = 0;
    const auto add = [&](std::string_view bytes) {
        std::copy(bytes.begin(), bytes.end(), out + length);
        length += bytes.size();
    };
    const std::size_t kept = keptSequence(text);
    taken = kept == 0 ? 1 : kept;
    if (text[0] == '\'') {
        add("'\\''");
        escaping = false;
    } else if (kept == 0) {
        if (!escaping) add("'$'");
        length += escapeOf(static_cast<Byte>(text[0]), out + length);
        escaping = true;
    } else {
        if (escaping) add("''");
        add(text.substr(0, kept));
        escaping = false;
    }
    return length;
}

}  // namespace

std::size_t shellQuoted(std::string_view text, char* out, std::size_t room) {
    constexpr std::string_view cutMark = "...";
    // The longest piece: a closed $'...' and its quote opened anew around
    // a 4-byte sequence.
    char piece[8];
    std::size_t taken = 0;
    bool escaping = false;
    // Both quotes and every piece, to know whether the whole fits.
    std::size_t whole = 2;
    for (std::size_t at = 0; at < text.size(); at += taken) whole += nextPiece(text.substr(at), escaping, piece, taken);
    // Room for the opening quote and the pieces; either quote closes them.
    const std::size_t forPieces = whole <= room ? room - 1 : room - 1 - cutMark.size();
    std::size_t length = 0;
    out[length++] = '\'';
    escaping = false;
    for (std::size_t at = 0; at < text.size(); at += taken) {
        const std::size_t pieceLength = nextPiece(text.substr(at), escaping, piece, taken);
        if (length + pieceLength > forPieces) {
            out[length++] = '\'';
            std::copy(cutMark.begin(), cutMark.end(), out + length);
            return length + cutMark.size();
        }
        std::copy_n(piece, pieceLength, out + length);
        length += pieceLength;
    }
    out[length++] = '\'';
    return length;
}

}  // namespace talwnd
