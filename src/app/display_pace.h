#pragma once
// The pace at which a display that is seen only when it is brought up to
// date (a terminal) is brought up to date while the log is read, by the
// monotonic clock.

#include <chrono>

namespace talwnd {

// Often enough for the figures to look live as they change, seldom enough
// that the updates cost little beside the scan.
inline constexpr auto displayUpdateInterval = std::chrono::milliseconds(20);

struct DisplayPace {
    std::chrono::steady_clock::time_point lastUpdate{};
    unsigned refreshesUnclocked = 0;  // since the clock was last read
};

// Counts the pace from now, as after an update.
void restartPace(DisplayPace& pace);
// Whether the last update is displayUpdateInterval old or more.
bool paceDue(const DisplayPace& pace);
// After a refresh: whether it is time to read the clock. Reading it costs a
// good part of a refresh that waits, so it is read only every so many
// refreshes, which together still take far less than displayUpdateInterval.
bool clockDue(DisplayPace& pace);

}  // namespace talwnd
