/*
 * Sleeps through signals: nanosleep leaves the unslept time in rest for the retry.
 */
#include "text/pause.h"

#include <cerrno>
#include <ctime>

namespace talwnd {

void pauseFor(long nanoseconds) {
    timespec rest{0, nanoseconds};
    while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
    }
}

}  // namespace talwnd
