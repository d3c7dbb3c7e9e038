#pragma once
// A follow of the log: after the log has been read to the end of its data,
// the summary stays live, lines appended to the log are counted as their
// line ends arrive, and the run waits for them in between at no cost: it
// wakes on inotify's events of the log and its directory and once a second
// to look at the file, and the display's pace stops meanwhile. A rotation
// or a truncation starts the summary over with the new file (followed_log.h),
// redrawn, with a note that says so. The follow ends on request (SIGINT,
// SIGTERM, "q" on the terminal), at a pipe's writer's end, or where the
// output takes no more bytes or its pipe's reader went away (seen while the
// log is quiet too); the line cut
// off then counts, and the display is drawn whole again, so that the run
// ends as a normal run over the file as it then is.

#include <span>
#include <string_view>

#include "app/display_kinds.h"
#include "log/log_file.h"
#include "log/log_tail.h"
#include "log/transfer_totals.h"

namespace talwnd {

// The notes on standard error of a start-over.
inline constexpr std::string_view shorterLogNote =
    "bimodem.log became shorter than what was read; the summary started over from its start";
inline constexpr std::string_view replacedLogNote =
    "bimodem.log was replaced by a new file; the summary started over from its start";

// Follows the open log `file` (the run's, which it closes and may replace)
// from `tail` on, the frame and the figures shown with `date`, until the
// follow ends; `buffer` takes the reads.
void followLog(LiveSummary& live, TransferTotals& totals, LogFile& file, const LogTail& tail,
               std::span<char> buffer, std::string_view date);

}  // namespace talwnd
