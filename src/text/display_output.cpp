#include "text/display_output.h"

#include <cerrno>
#include <cstring>

#include "text/diagnostic.h"
#include "text/full_write.h"

namespace talwnd {

void openOutput(DisplayOutput& output, int fd) {
    output.fd = fd;
    output.refusal = 0;
    output.buffer.length = 0;
}

void writeToOutput(DisplayOutput& output, const char* bytes, std::size_t length) {
    if (output.refusal != 0 || writeAll(output.fd, bytes, length)) return;
    output.refusal = errno;
}

void writeOut(DisplayOutput& output) {
    if (output.buffer.length > 0) writeToOutput(output, output.buffer.bytes.data(), output.buffer.length);
    // Emptied after a refusal too, so that later bytes do not pile up in the fixed buffer.
    output.buffer.length = 0;
}

bool reportRefusedOutput(int refusal) {
    if (refusal == 0 || refusal == EPIPE) return false;
    // The process's locale stays "C": a known error's text is a constant,
    // taken with no allocation.
    writeDiagnostic({"standard output: ", std::strerror(refusal)});
    return true;
}

}  // namespace talwnd
