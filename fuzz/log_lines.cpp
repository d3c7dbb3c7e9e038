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
            if (c == '\r' && (line.empty() || line.back() != '\n')) {
                if (at < data.size() && data[at] == '\n') ++at;
                break;
            }
            line += c;
        }
        lines.push_back(line.substr(0, keptLineBytes));
    }
    return lines;
}

}  // namespace talwnd::fuzz
