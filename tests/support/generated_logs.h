#pragma once
// Logs made for tests, the same bytes on every machine.

#include <cstddef>
#include <string>

#include "support/random.h"

namespace talwnd::testing {

// A log line with the direction letter and the fields in their columns:
// bytes 15–21, minutes 26–27, seconds 29–30, rate 31–37.
std::string transfer(char direction, const char* bytes, const char* minutes, const char* seconds, const char* rate);

// Lines of every kind, byte counts that wrap the total negative and then
// shrink, averages and seconds that rise and fall; `failures` lets one line
// in about forty end the run.
std::string hostileLog(Random& random, bool failures);

// A log of `transfers` transfers, with aborts and a last line whose byte
// field overflows where `failing`.
std::string longLog(bool failing, int transfers = 5000);

// A log of at least `size` bytes that is mostly connect lines, with a
// transfer in every forty lines and an abort now and then: big enough for
// helper threads while its redirected stream stays small.
std::string sparseLog(std::size_t size);

}  // namespace talwnd::testing
