#pragma once
// The lines of a log worked out the direct way, over all of its bytes at
// once, to hold the block-by-block split against.

#include <string>
#include <string_view>
#include <vector>

namespace talwnd::fuzz {

// The data ends at the first 1Ah; NULs are dropped; a line ends at a
// carriage return unless the byte before it in the line is a line feed, and
// a line feed right after that carriage return goes with it. Each line is
// cut to the bytes the split keeps.
std::vector<std::string> logLines(std::string_view bytes);

}  // namespace talwnd::fuzz
