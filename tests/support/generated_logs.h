#pragma once
// Logs made for tests, the same bytes on every machine.

#include <cstddef>
#include <string>
#include <string_view>

#include "support/random.h"

namespace talwnd::testing {

// The texts of a log line, each put right-aligned into its columns of
// `logColumns` (the time into those before the abort mark, its first
// character the kind letter), with spaces between them, a ':' between the
// minutes and the seconds, and `after` following the rate's columns. A text
// wider than its columns throws std::length_error: it would shift the
// fields after it.
struct TransferFields {
    std::string time = "14:05:33";
    std::string abortMark = " 1";
    char direction = 'S';
    std::string bytes{};  // the figures' columns are blank where not given
    std::string minutes{};
    std::string seconds{};
    std::string rate{};
    std::string after = " FILE.ZIP";
};
std::string transferLine(const TransferFields& fields);

// transferLine with its usual time, abort mark and file name.
std::string transfer(char direction, std::string_view bytes, std::string_view minutes, std::string_view seconds,
                     std::string_view rate);

// An abort line: " 0" as its abort mark, the direction letter, and `text`
// from the byte field's first column on.
std::string abortLine(char direction, std::string_view text);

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

// A log of at least `size` bytes, its lines ended by CR LF: transfers whose
// figures take every length, with an abort after every seventeenth and a
// connect line after every fifth.
std::string mixedLog(std::size_t size);

}  // namespace talwnd::testing
