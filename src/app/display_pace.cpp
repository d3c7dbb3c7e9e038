/*
 * Gates updates by a count of refreshes and by the time since the last one; restartPace resets
 * both.
 */
#include "app/display_pace.h"

namespace talwnd {
namespace {

using Clock = std::chrono::steady_clock;

constexpr unsigned refreshesPerClockReading = 64;

}  // namespace

void restartPace(DisplayPace& pace) {
    pace.lastUpdate = Clock::now();
    pace.refreshesUnclocked = 0;
}

bool paceDue(const DisplayPace& pace) { return Clock::now() - pace.lastUpdate >= displayUpdateInterval; }

bool clockDue(DisplayPace& pace) {
    // From zero, calls 1 to 63 return false; the 64th passes and restarts the count.
    if (++pace.refreshesUnclocked < refreshesPerClockReading) return false;
    pace.refreshesUnclocked = 0;
    return true;
}

}  // namespace talwnd
