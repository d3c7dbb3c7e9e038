#pragma once
// The standard output as a display writes it: bytes gathered in a fixed
// buffer and written out whole. A refusal stops the output for the rest of
// the run, not the run; the run's end reports it.

#include <cstddef>

#include "text/output_buffer.h"

namespace talwnd {

struct DisplayOutput {
    int fd = 0;       // named by openOutput; every member starts at zero, so none is stored in the program file
    int refusal = 0;  // the errno of the refused write, 0 while none: nothing more is written after one
    OutputBuffer buffer;
};

void openOutput(DisplayOutput& output, int fd);
// Writes the bytes now, unless the output refused bytes before.
void writeToOutput(DisplayOutput& output, const char* bytes, std::size_t length);
// Writes out the buffer and empties it.
void writeOut(DisplayOutput& output);

// At the end, for the errno of the standard output's refusal (0 for none):
// a reader that closed its pipe (EPIPE) is its own choice and passes in
// silence; any other refusal is the line "talwnd: standard output: " and
// its strerror text on standard error. Returns whether the line was
// written: the run failed.
bool reportRefusedOutput(int refusal);

}  // namespace talwnd
