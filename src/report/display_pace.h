#pragma once
// The pace at which a display that is seen only when it is brought up to
// date (a terminal) is brought up to date while the log is read: every
// 20 ms by the monotonic clock.

#include <chrono>

namespace talwnd {

struct DisplayPace {
    std::chrono::steady_clock::time_point lastUpdate{};
    unsigned refreshesUnclocked = 0;  // since the clock was last read
};

// Counts the pace from now, as after an update.
void restartPace(DisplayPace& pace);
// Whether the last update is 20 ms old or more.
bool paceDue(const DisplayPace& pace);
// After a refresh: whether it is time to read the clock. Reading it costs a
// good part of a refresh that waits, so it is read only every so many
// refreshes, which together still take far less than 20 ms.
bool clockDue(DisplayPace& pace);

}  // namespace talwnd
