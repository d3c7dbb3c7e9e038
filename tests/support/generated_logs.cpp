#include "support/generated_logs.h"

#include <cstdint>
#include <cstdio>
#include <string_view>

namespace talwnd::testing {

std::string transfer(char direction, const char* bytes, const char* minutes, const char* seconds, const char* rate) {
    char line[64];
    std::snprintf(line, sizeof line, "14:05:33 1 %c  %7s    %2s:%2s%7s FILE.ZIP", direction, bytes, minutes, seconds,
                  rate);
    return line;
}

std::string hostileLog(Random& random, bool failures) {
    const std::string lines[] = {
        transfer('S', "  12345", " 2", "05", " 1650.5"),
        transfer('R', "    100", " 0", "01", "    0.1"),
        transfer('r', "  1.5E9", "99", "99", "9.99E99"),  // bytes wrap, the average rises
        transfer('s', " 1.9E9 ", " 1", "59", " 1.0E-3"),
        transfer('S', "      7", " 0", "00", "      1"),
        "14:09:12 0 s  Aborted: carrier lost",
        "14:09:12 0 R  Aborted",
        "D 12-20-2026 session log",
        "C Connect 14400",
        "D        0 s",
        "",
        "14:05:33 1 S",
        std::string(150, 'x'),
    };
    const std::string failing[] = {
        transfer('R', "   1E10", " 0", "00", "      0"),  // Overflow in the byte field
        transfer('S', "      1", " %", "00", "  9E999"),  // Type mismatch in the minutes field
        transfer('R', "      1", " 1", "00", "  1.5 %"),  // Type mismatch in the rate field
        transfer('S', "      1", " 1", "00", "1.7D308"),  // the second of these overflows the rate sum
    };
    using namespace std::string_view_literals;
    const std::string_view ends[] = {"\r\n"sv, "\r\n"sv, "\r\n"sv,     "\r"sv,     "\n"sv,
                                     "\n\r"sv, "\r\r"sv, "\r\0\0\n"sv, "\0\r\n"sv, "\r\n\n\r"sv};
    std::string log;
    const std::uint32_t count = 5 + random.below(25);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string line = failures && random.below(40) == 0 ? failing[random.below(4)]
                                                             : lines[random.below(std::size(lines))];
        if (random.below(6) == 0)
            line.insert(random.below(static_cast<std::uint32_t>(line.size() + 1)), random.below(5) + 1, '\0');
        log += line;
        log += ends[random.below(std::size(ends))];
    }
    return log;
}

std::string longLog(bool failing, int transfers) {
    std::string log;
    char line[96];
    for (int i = 0; i < transfers; ++i) {
        std::snprintf(line, sizeof line, "14:05:33 1 %c %8d %4d:%02d%7.1f FILE.ZIP\r\n", i % 3 ? 'R' : 'S',
                      i * 977 % 900000, i % 7, i % 60, (i * 37 % 30000) / 10.0);
        log += line;
        if (i % 11 == 0) log += "14:09:12 0 s  Aborted: carrier lost\r\n";
    }
    return failing ? log + "14:05:33 1 S    1E10    0:05 1650.5\r\n" : log;
}

std::string sparseLog(std::size_t size) {
    std::string log;
    char line[96];
    for (int i = 0; log.size() < size; ++i) {
        if (i % 40 == 0) {
            std::snprintf(line, sizeof line, "14:05:33 1 %c %8d %4d:%02d%7.1f FILE.ZIP\r\n", i % 3 ? 'R' : 'S',
                          i * 977 % 900000, i % 7, i % 60, (i * 37 % 30000) / 10.0);
            log += line;
        } else if (i % 97 == 0) {
            log += "14:09:12 0 s  Aborted: carrier lost\r\n";
        } else {
            log += "C Connect 14400/ARQ/V42BIS to THE DIGITAL DUNGEON\r\n";
        }
    }
    return log;
}

}  // namespace talwnd::testing
