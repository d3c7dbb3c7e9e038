#include "support/screen_rows.h"

namespace talwnd::testing {

std::string rowText(const TextConsole& console, int row) {
    std::string text;
    for (const Cell& cell : console.screen.cells[static_cast<std::size_t>(row - 1)])
        text += static_cast<char>(cell.character);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

}  // namespace talwnd::testing
