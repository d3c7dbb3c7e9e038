/*
 * Starts a detached tmux session through the shell and reaches it afterwards by its socket name,
 * which the constructor sets and every later command, including the final kill, passes with -L.
 */
#include "support/tmux_server.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "support/shell_command.h"

namespace talwnd::testing {

// A quote inside the text closes the string, adds an escaped quote and reopens it: it's becomes
// 'it'\''s'.
std::string shellQuoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

TmuxServer::TmuxServer(const std::filesystem::path& directory, int columns, int rows, const std::string& command) {
    static int servers = 0;
    // The process id separates test processes running at once, the counter the servers within one
    // process.
    name = "talwnd-test-" + std::to_string(getpid()) + "-" + std::to_string(++servers);
    const std::filesystem::path config = directory / "tmux.conf";
    const std::string size = std::to_string(columns) + "x" + std::to_string(rows);
    // The pane's TERM is the server's choice, not the caller's: a terminal
    // that shows the summary.
    std::ofstream(config) << "set -g status off\nset -g default-terminal screen\nset -g default-size " << size
                          << "\n";
    // The configuration is complete on disk by now, as the temporary stream closed at the end of
    // its statement. Status 0 speaks for the session, not for how `command` fares in it.
    started = std::system(("tmux -L " + name + " -f " + shellQuoted(config.string()) + " new-session -d -x " +
                           std::to_string(columns) + " -y " + std::to_string(rows) + " " + shellQuoted(command))
                              .c_str()) == 0;
}

TmuxServer::~TmuxServer() {
    // The server may have ended already; either way it is gone after this.
    [[maybe_unused]] const int status = std::system(("tmux -L " + name + " kill-server >/dev/null 2>&1").c_str());
}

std::string TmuxServer::tmux(const std::string& arguments) const {
    return commandOutput("tmux -L " + name + " " + arguments + " 2>/dev/null");
}

std::string TmuxServer::tty() const {
    // Unquoted, the # would start a shell comment.
    std::string device = tmux("display -p '#{pane_tty}'");
    while (!device.empty() && device.back() == '\n') device.pop_back();
    return device;
}

}  // namespace talwnd::testing
