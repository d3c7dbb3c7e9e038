#pragma once
// The scan of the command line for the report switches "/H" and "/A", from
// its end towards the program name.

#include <string_view>

namespace talwnd {

enum class Report : unsigned char { history, ansiScreen };

// Calls `append` for each switch, in the order found: first the last two
// characters, then every pair from the fourth-last character leftwards,
// until the pair "TA" (the program's name) or the start of the text. Nothing
// is appended unless the text ends with a switch. Letters count in either
// case.
template <class Append>
void scanSwitches(std::string_view command, Append&& append);

namespace detail {
// The two characters at `from`, or fewer at the end, upper-cased.
struct Pair {
    char first = '\0';
    char second = '\0';
};
Pair pairAt(std::string_view command, std::size_t from);
bool isSwitch(Pair pair, char letter);
}  // namespace detail

template <class Append>
void scanSwitches(std::string_view command, Append&& append) {
    const std::size_t length = command.size();
    const detail::Pair tail = detail::pairAt(command, length < 2 ? 0 : length - 2);
    const bool history = detail::isSwitch(tail, 'H');
    const bool ansi = detail::isSwitch(tail, 'A');
    if (!history && !ansi) return;
    if (history) append(Report::history);
    if (ansi) append(Report::ansiScreen);
    // The pair that begins n characters before the end; the whole text's
    // first pair once n reaches its length.
    for (std::size_t n = 4;; ++n) {
        const detail::Pair pair = detail::pairAt(command, n < length ? length - n : 0);
        if (pair.first == 'T' && pair.second == 'A') return;
        if (detail::isSwitch(pair, 'H')) append(Report::history);
        if (detail::isSwitch(pair, 'A')) append(Report::ansiScreen);
        if (n >= length) return;
    }
}

}  // namespace talwnd
