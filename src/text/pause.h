#pragma once
// A pause of the run that the signals it handles (a resize, a continue after
// suspension) do not cut short.

namespace talwnd {

// Sleeps `nanoseconds` (under a second); a sleep interrupted by a signal
// handler sleeps what is left.
void pauseFor(long nanoseconds);

}  // namespace talwnd
