/*
 * Hands bytes to writeAll until one write fails; the flag then set turns later writes into no-ops
 * until openOutput clears it.
 */
#include "text/display_output.h"

#include <cerrno>

#include "text/full_write.h"

namespace talwnd {

void openOutput(DisplayOutput& output, int fd) {
    output.fd = fd;
    output.writeFailed = false;
    output.readerGone = false;
    output.buffer.length = 0;
}

void writeToOutput(DisplayOutput& output, const char* bytes, std::size_t length) {
    if (output.writeFailed || writeAll(output.fd, bytes, length)) return;
    output.readerGone = errno == EPIPE;
    output.writeFailed = true;
}

void writeOut(DisplayOutput& output) {
    if (output.buffer.length > 0) writeToOutput(output, output.buffer.bytes.data(), output.buffer.length);
    // Emptied after a refusal too, so that later bytes do not pile up in the fixed buffer.
    output.buffer.length = 0;
}

bool outputRefused(const DisplayOutput& output) { return output.writeFailed && !output.readerGone; }

}  // namespace talwnd
