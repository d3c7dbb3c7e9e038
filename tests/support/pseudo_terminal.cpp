/*
 * Opens both ends of a pseudo-terminal and holds them until destruction, reads the program end's
 * terminal settings, and collects what a descriptor delivers until it falls quiet.
 */
#include "support/pseudo_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>

namespace talwnd::testing {

PseudoTerminal::PseudoTerminal(int rows, int columns) {
    // O_NOCTTY on both ends keeps this terminal from becoming the test process's controlling
    // terminal.
    user = ::posix_openpt(O_RDWR | O_NOCTTY);
    ::grantpt(user);
    ::unlockpt(user);
    program = ::open(::ptsname(user), O_RDWR | O_NOCTTY);
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ::ioctl(user, TIOCSWINSZ, &size);
}

PseudoTerminal::~PseudoTerminal() {
    ::close(program);
    ::close(user);
}

termios PseudoTerminal::mode() const {
    termios current{};
    ::tcgetattr(program, &current);
    return current;
}

std::string drain(int fd, int quietMilliseconds) {
    std::string bytes;
    pollfd ready{fd, POLLIN, 0};
    char chunk[4096];
    // The quiet time starts afresh after each chunk, so a writer that never pauses that long keeps
    // the loop going.
    while (::poll(&ready, 1, quietMilliseconds) > 0) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got <= 0) break;
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
    return bytes;
}

}  // namespace talwnd::testing
