/*
 * Sleeps in one ppoll between beginFollowWait and endFollowWait and reduces whatever ended it to a
 * single FollowWake: an end asked for outranks the output's loss, which outranks the log's event.
 */
#include "log/follow_wait.h"

#include <poll.h>

#include "text/terminal_signals.h"

namespace talwnd {

FollowWake awaitFollowWake(int eventFd, int milliseconds) {
    const FollowWatch watch = beginFollowWait();
    FollowWake wake = FollowWake::endAsked;
    short keysEvents = 0;
    if (!watch.endAsked && watch.disturbed) wake = FollowWake::disturbed;
    else if (!watch.endAsked) {
        pollfd waited[3];
        nfds_t count = 0;
        if (eventFd >= 0) waited[count++] = {eventFd, POLLIN, 0};
        // An absent descriptor takes no slot, so the later positions shift: without eventFd the
        // keys stand at waited[0].
        const nfds_t keysAt = count;
        if (watch.keysFd >= 0) waited[count++] = {watch.keysFd, POLLIN, 0};
        // No events asked: POLLERR or POLLHUP come by themselves once the
        // reader has closed its end.
        const nfds_t outputAt = count;
        if (watch.outputFd >= 0) waited[count++] = {watch.outputFd, 0, 0};
        const timespec limit{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1'000'000};
        // ppoll swaps the mask in together with the sleep, so a signal blocked until now ends the
        // wait rather than arriving unnoticed just before it.
        const int found = ::ppoll(waited, count, milliseconds < 0 ? nullptr : &limit, &watch.unblocked);
        if (found == 0) wake = FollowWake::timedOut;
        else if (found < 0) wake = FollowWake::disturbed;
        else {
            if (watch.keysFd >= 0) keysEvents = waited[keysAt].revents;
            if (watch.outputFd >= 0 && waited[outputAt].revents != 0) wake = FollowWake::outputGone;
            else if (eventFd >= 0 && waited[0].revents != 0) wake = FollowWake::event;
            else wake = FollowWake::disturbed;
        }
    }
    if (endFollowWait(watch, keysEvents)) wake = FollowWake::endAsked;
    return wake;
}

}  // namespace talwnd
