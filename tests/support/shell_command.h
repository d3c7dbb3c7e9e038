#pragma once
// Commands run through the shell, and waiting for what they do, for the
// tests that drive tmux and job control.

#include <chrono>
#include <functional>
#include <string>

namespace talwnd::testing {

// What the command writes to its standard output.
std::string commandOutput(const std::string& command);

// Polls every 10 ms until the condition holds or `limit` has passed; then
// whether it holds. The limit only matters when a test fails.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(30));

}  // namespace talwnd::testing
