#pragma once
// A private tmux server, on a socket of its own, with one session: the
// terminal that end-to-end tests run the program on. The server and
// everything in it go with the object.

#include <filesystem>
#include <string>

namespace talwnd::testing {

struct TmuxServer {
    // Starts the session: a pane of `columns` × `rows`, without a status
    // line, with TERM=screen, running the shell command `command`; `started` tells whether it
    // did. The server's configuration is written into `directory`.
    TmuxServer(const std::filesystem::path& directory, int columns, int rows, const std::string& command);
    ~TmuxServer();
    TmuxServer(const TmuxServer&) = delete;
    TmuxServer& operator=(const TmuxServer&) = delete;

    // What a tmux command on this server writes to its standard output.
    std::string tmux(const std::string& arguments) const;
    // The pane's terminal device.
    std::string tty() const;

    std::string name;
    bool started = false;
};

// `text` in single quotes for the shell.
std::string shellQuoted(const std::string& text);

}  // namespace talwnd::testing
