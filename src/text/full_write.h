#pragma once
// Writing a whole block of bytes to a descriptor.

#include <cstddef>

namespace talwnd {

// Writes all bytes, through short writes, interruptions by a signal handler
// and a non-blocking descriptor; false where the descriptor refuses them,
// with errno saying why.
// Safe in a signal handler.
bool writeAll(int fd, const char* bytes, std::size_t length);

}  // namespace talwnd
