/*
 * Both functions apply one line-end rule, logLines on a copy without NULs, completeLinesLength in
 * place so that its result is an offset into the original bytes; a change to the rule must go into
 * both.
 */
#include "log_lines.h"

#include "log/log_line.h"

namespace talwnd::fuzz {

std::vector<std::string> logLines(std::string_view bytes) {
    std::string data;
    for (const char c : bytes.substr(0, bytes.find('\x1A')))
        if (c != '\0') data += c;
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < data.size();) {
        std::string line;
        while (at < data.size()) {
            const char c = data[at++];
            // "a\n\rb\r\n" is one line, "a\n\rb": its first carriage return follows a line feed.
            if (c == '\r' && (line.empty() || line.back() != '\n')) {
                if (at < data.size() && data[at] == '\n') ++at;
                break;
            }
            line += c;
        }
        // Cut only now, so that the test above sees the line's real last byte.
        lines.push_back(line.substr(0, keptLineBytes));
    }
    return lines;
}

std::size_t completeLinesLength(std::string_view bytes) {
    const std::string_view data = bytes.substr(0, bytes.find('\x1A'));
    std::size_t complete = 0;
    char lastInLine = '\0';  // the line's last byte that is not a NUL; none at its start
    bool lineFeedMayFollow = false;
    for (std::size_t at = 0; at < data.size(); ++at) {
        const char c = data[at];
        if (c == '\0') continue;
        if (lineFeedMayFollow) {
            lineFeedMayFollow = false;
            // lastInLine stays '\0', so a carriage return right after this line feed ends an empty
            // line.
            if (c == '\n') continue;
        }
        if (c == '\r' && lastInLine != '\n') {
            // The line feed is left out: "ab\r\ncd" gives 3.
            complete = at + 1;
            lastInLine = '\0';
            lineFeedMayFollow = true;
            continue;
        }
        lastInLine = c;
    }
    return complete;
}

}  // namespace talwnd::fuzz
