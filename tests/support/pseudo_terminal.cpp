#include "support/pseudo_terminal.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>

namespace talwnd::testing {

PseudoTerminal::PseudoTerminal(int rows, int columns) {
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

}  // namespace talwnd::testing
