#pragma once
// The lines of a log worked out the direct way, over all of its bytes at
// once, to hold the block-by-block split against.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace talwnd::fuzz {

// The data ends at the first 1Ah; NULs are dropped; a line ends at a
// carriage return unless the byte before it in the line is a line feed, and
// a line feed right after that carriage return goes with it. Each line is
// cut to the bytes the split keeps.
std::vector<std::string> logLines(std::string_view bytes);

// The length of the bytes up to the last carriage return in the data that
// ends a line, 0 where none does: the lines in them are those whose line end
// has arrived, and none is cut off.
std::size_t completeLinesLength(std::string_view bytes);

}  // namespace talwnd::fuzz
