/*
 * Builds log text in memory from fixed-column lines. A transfer line starts as blanks, has its
 * fields written over them in place and gets its tail appended; an abort line shares the same
 * start. One log maker draws its lines, line ends and NULs from the caller's generator and so
 * advances it, while the others compute their figures from the line index alone.
 */
#include "support/generated_logs.h"

#include <cstdint>
#include <stdexcept>

#include "log/log_line.h"

namespace talwnd::testing {
namespace {

// The time stands before the abort mark.
constexpr Columns timeColumns{logColumns.kindLetter.first, logColumns.abortMark.first - 1};

// Overwrites without changing the line's length, so the line must already reach `columns.last`.
// That number counts from 1 and is inclusive: a two-character text in columns ending at 10 goes to
// offsets 8 and 9.
void place(std::string& line, Columns columns, std::string_view text, std::string_view name) {
    if (text.size() > columns.width())
        throw std::length_error(std::string(name) + " \"" + std::string(text) + "\" is wider than its columns");
    line.replace(columns.last - text.size(), text.size(), text);
}

// A line up to the byte field: the time, the abort mark and the direction letter.
std::string lineStart(std::string_view time, std::string_view abortMark, char direction) {
    std::string line(logColumns.bytes.offset(), ' ');
    place(line, timeColumns, time, "time");
    place(line, logColumns.abortMark, abortMark, "abort mark");
    line[logColumns.direction.offset()] = direction;
    return line;
}

std::string twoDigits(int value) { return (value < 10 ? "0" : "") + std::to_string(value); }

// A transfer with these figures, its direction and its rate (below 3000,
// with one decimal) drawn from `i`.
std::string numberedTransfer(int i, int bytes, int minutes, int seconds) {
    // For i = 1000, 37000 % 30000 leaves 7000 tenths, written "700.0".
    const int rateTenths = i * 37 % 30000;
    return transferLine({.direction = i % 3 ? 'R' : 'S',
                         .bytes = std::to_string(bytes),
                         .minutes = std::to_string(minutes),
                         .seconds = twoDigits(seconds),
                         .rate = std::to_string(rateTenths / 10) + '.' + std::to_string(rateTenths % 10)});
}

// Built during static initialisation, so the log makers that append it must not be called from
// another file's static initialiser.
const std::string carrierLost = abortLine('s', "Aborted: carrier lost") + "\r\n";
const std::string connect = "C Connect 14400/ARQ/V42BIS to THE DIGITAL DUNGEON\r\n";

}  // namespace

std::string transferLine(const TransferFields& fields) {
    std::string line = lineStart(fields.time, fields.abortMark, fields.direction);
    // The start ends just before the byte field, and `place` can't lengthen a line, so the blanks
    // for the figures must exist first.
    line.resize(keptLineBytes, ' ');
    place(line, logColumns.bytes, fields.bytes, "bytes");
    place(line, logColumns.minutes, fields.minutes, "minutes");
    // A last column counted from 1, used as an offset, is the column just after the minutes.
    line[logColumns.minutes.last] = ':';
    place(line, logColumns.seconds, fields.seconds, "seconds");
    place(line, logColumns.rate, fields.rate, "rate");
    return line + fields.after;
}

std::string transfer(char direction, std::string_view bytes, std::string_view minutes, std::string_view seconds,
                     std::string_view rate) {
    return transferLine({.direction = direction,
                         .bytes = std::string(bytes),
                         .minutes = std::string(minutes),
                         .seconds = std::string(seconds),
                         .rate = std::string(rate)});
}

std::string abortLine(char direction, std::string_view text) {
    return lineStart("14:09:12", " 0", direction) + std::string(text);
}

std::string hostileLog(Random& random, bool failures) {
    const std::string lines[] = {
        transfer('S', "  12345", " 2", "05", " 1650.5"),
        transfer('R', "    100", " 0", "01", "    0.1"),
        transfer('r', "  1.5E9", "99", "99", "9.99E99"),  // bytes wrap, the average rises
        transfer('s', " 1.9E9 ", " 1", "59", " 1.0E-3"),
        transfer('S', "      7", " 0", "00", "      1"),
        abortLine('s', "Aborted: carrier lost"),
        abortLine('R', "Aborted"),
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
    // The sv suffix keeps the embedded NULs; as a plain C string, "\0\r\n" would be empty. Listing
    // CR LF three times gives it three draws in ten.
    const std::string_view ends[] = {"\r\n"sv, "\r\n"sv, "\r\n"sv,     "\r"sv,     "\n"sv,
                                     "\n\r"sv, "\r\r"sv, "\r\0\0\n"sv, "\0\r\n"sv, "\r\n\n\r"sv};
    std::string log;
    const std::uint32_t count = 5 + random.below(25);
    for (std::uint32_t i = 0; i < count; ++i) {
        // Without `failures` the first draw is skipped, so the same seed gives different logs for
        // the two settings.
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
    for (int i = 0; i < transfers; ++i) {
        log += numberedTransfer(i, i * 977 % 900000, i % 7, i % 60) + "\r\n";
        // Index 0 counts too, so the first abort follows the first transfer.
        if (i % 11 == 0) log += carrierLost;
    }
    return failing ? log + transfer('S', "1E10", "0", "05", "1650.5") + "\r\n" : log;
}

// Stops at the first whole line that reaches `size`; a size of 0 gives an empty log.
std::string sparseLog(std::size_t size) {
    std::string log;
    for (int i = 0; log.size() < size; ++i) {
        // Tested before the abort, so an index divisible by both, such as 3880, gives a transfer.
        if (i % 40 == 0)
            log += numberedTransfer(i, i * 977 % 900000, i % 7, i % 60) + "\r\n";
        else if (i % 97 == 0)
            log += carrierLost;
        else
            log += connect;
    }
    return log;
}

std::string mixedLog(std::size_t size) {
    std::string log;
    for (int i = 0; log.size() < size; ++i) {
        // For i = 2000 this gives 6838000 bytes and 89:20. The product i * 7919 fits an int only
        // up to i = 271181, which limits how large a `size` can be asked for.
        log += numberedTransfer(i, i * 7919 % 9000000, i % 91, i * 13 % 60) + "\r\n";
        if (i % 17 == 0) log += carrierLost;
        if (i % 5 == 0) log += connect;
    }
    return log;
}

}  // namespace talwnd::testing
