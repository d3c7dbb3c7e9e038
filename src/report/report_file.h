#pragma once
// Appending to a report file in the current directory: writing starts at the
// first 1Ah among the file's last 128 bytes (overwriting it) or at its end;
// the file is never shortened; lines end in CR LF; bytes go out in blocks of
// 512. The file is locked while it is appended to, so that two runs never
// interleave their blocks.

#include <array>
#include <cstddef>
#include <string_view>
#include <sys/types.h>

#include "base/failure.h"

namespace talwnd {

struct ReportFile {
    int descriptor = -1;
    off_t offset = 0;  // where the next block goes
    std::array<char, 512> block{};
    std::size_t used = 0;
    Step writeStep{};
};

// Opens or creates `name`, waiting a little while another process holds it.
ReportFile openReportFile(const char* name, Step openStep, Step writeStep);
void writeReportLine(ReportFile& file, std::string_view text);
// Writes out the last block and closes the file.
void closeReportFile(ReportFile& file);

}  // namespace talwnd
