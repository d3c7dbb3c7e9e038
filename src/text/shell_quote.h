#pragma once
// A name or an argument written for a line of text as the shell would read
// it back, in the form `ls --quoting-style=shell-escape-always` gives in a
// UTF-8 locale: one line whatever its bytes, and nothing a terminal acts on.
//
// Printable ASCII goes between single quotes: 'a b'. A single quote is
// written '\'' (where a name has no other byte to escape, ls writes it
// between double quotes instead). A control byte, 7Fh and every byte that
// is not part of a well-formed UTF-8 sequence go in the $'...' form, as \a
// \b \t \n \v \f \r or three octal digits: 'a'$'\033''[2J', ''$'\377'. A
// well-formed sequence is kept as it is ('é'), except the C1 controls
// (U+0080 to U+009F), which are escaped byte by byte.

#include <cstddef>
#include <string_view>

namespace talwnd {

// The least room shellQuoted needs: the empty quotes of a cut text and the
// mark of the cut, ''...
inline constexpr std::size_t shellQuotedLeastRoom = 5;

// Writes `text` quoted to `out`, at most `room` bytes (shellQuotedLeastRoom
// at least), and gives the bytes written. A text whose quoted form does not
// fit is cut before the first byte or sequence that does not, its quotes
// closed and "..." after them. Allocates nothing.
std::size_t shellQuoted(std::string_view text, char* out, std::size_t room);

}  // namespace talwnd
