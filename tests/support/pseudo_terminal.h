#pragma once
// A pseudo-terminal of a given size: the side the program writes to and
// reads keys from, and the user's side, which sees its output and types.

#include <termios.h>

#include <string>

namespace talwnd::testing {

struct PseudoTerminal {
    PseudoTerminal(int rows, int columns);
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    int user = -1;
    int program = -1;

    termios mode() const;
};

// What arrives at `fd` until it has been quiet for `quietMilliseconds`.
std::string drain(int fd, int quietMilliseconds = 100);

}  // namespace talwnd::testing
