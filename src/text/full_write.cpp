#include "text/full_write.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace talwnd {

bool writeAll(int fd, const char* bytes, std::size_t length) {
    while (length > 0) {
        const ssize_t written = ::write(fd, bytes, length);
        if (written > 0) {
            bytes += written;
            length -= static_cast<std::size_t>(written);
        } else if (written < 0 && errno == EAGAIN) {
            // An interrupted poll only goes round once more.
            pollfd ready{fd, POLLOUT, 0};
            ::poll(&ready, 1, -1);
        } else if (written == 0 || errno != EINTR) {
            if (written == 0) errno = EIO;  // an output that takes nothing is a failed one
            return false;
        }
    }
    return true;
}

}  // namespace talwnd
