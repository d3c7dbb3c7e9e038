/*
 * Supplies the scan with upper-cased pairs that never read past the text, and tests a pair for a
 * switch.
 */
#include "cmdline/switch_scan.h"

namespace talwnd::detail {
namespace {

char upperCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

Pair pairAt(std::string_view command, std::size_t from) {
    Pair pair;
    // A character beyond the end stays '\0', so an empty text matches no switch.
    if (from < command.size()) pair.first = upperCase(command[from]);
    if (from + 1 < command.size()) pair.second = upperCase(command[from + 1]);
    return pair;
}

bool isSwitch(Pair pair, char letter) { return pair.first == '/' && pair.second == letter; }

}  // namespace talwnd::detail
