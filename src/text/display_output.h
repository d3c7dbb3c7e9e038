#pragma once
// The standard output as a display writes it: bytes gathered in a fixed
// buffer and written out whole. A refusal stops the output for the rest of
// the run, not the run.

#include <cstddef>

#include "text/output_buffer.h"

namespace talwnd {

struct DisplayOutput {
    int fd = 1;
    bool writeFailed = false;  // nothing more is written once the output refused bytes
    bool readerGone = false;   // the refusal was a closed pipe (EPIPE): the reader's choice
    OutputBuffer buffer;
};

void openOutput(DisplayOutput& output, int fd);
// Writes the bytes now, unless the output refused bytes before.
void writeToOutput(DisplayOutput& output, const char* bytes, std::size_t length);
// Writes out the buffer and empties it.
void writeOut(DisplayOutput& output);
// Whether the output refused bytes for another reason than a closed pipe.
bool outputRefused(const DisplayOutput& output);

}  // namespace talwnd
