// Writes a large transfer log that looks like examples/bimodem.log, for the
// whole-program benchmark and the scale tests. The same arguments give the
// same bytes on every machine: the generator draws from its own PRNG and
// formats every field by hand.
//
//   make_log [--no-transfers | --single-line] SIZE [OUT]
//
// SIZE is a byte count with an optional K, M or G suffix (powers of 1024);
// the output is exactly SIZE bytes. Without OUT the log goes to standard
// output.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// splitmix64: tiny, fast and fully defined by its constants.
class Random {
public:
    std::uint64_t next() {
        state_ += 0x9E37'79B9'7F4A'7C15U;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58'476D'1CE4'E5B9U;
        z = (z ^ (z >> 27)) * 0x94D0'49BB'1331'11EBU;
        return z ^ (z >> 31);
    }

    // 0 … n − 1 by multiply-shift; its bias, below 2^−32 for these small n,
    // does not matter for a benchmark.
    std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(((next() >> 32) * n) >> 32); }

    template <std::size_t N>
    std::string_view pick(const std::array<std::string_view, N>& choices) {
        return choices[below(static_cast<std::uint32_t>(N))];
    }

private:
    std::uint64_t state_ = 0x7A1C'D1E5;
};

constexpr std::array<std::string_view, 16> fileNames{
    "ARCHIVE.ZIP",  "SOUNDBLS.ARJ", "ANSIART.LZH", "MAIL.PKT",   "UTILS.ARC",   "NODELIST.A45",
    "NEWS0312.TXT", "QMODEM45.ZIP", "PKZ204G.EXE", "DOOM1_9.ZIP", "EDITOR.ZIP", "BBSLIST.TXT",
    "TELIX322.ZIP", "FILES.BBS",    "TETRIS.ZIP",  "GIFVIEW.ZIP"};
constexpr std::array<std::string_view, 3> abortReasons{"carrier lost", "remote cancelled", "too many errors"};
constexpr std::array<std::string_view, 4> lineSpeeds{"14400/ARQ/V42BIS", "9600/ARQ", "2400", "28800/ARQ/V42BIS"};
constexpr std::array<std::string_view, 5> boards{"THE ANSI ASYLUM BBS", "MIDNIGHT EXPRESS", "CIRCUIT BREAKER",
                                                 "THE DIGITAL DUNGEON", "NORTHERN LIGHTS BBS"};

// The abort text fills columns 15–43, the file name follows.
constexpr std::size_t abortTextWidth = 29;

constexpr std::size_t longest(const auto& texts) {
    std::size_t n = 0;
    for (std::string_view text : texts) n = std::max(n, text.size());
    return n;
}

// Every generated line fits in this many bytes, which lets the writer stop
// in time to end the log at exactly the requested size.
constexpr std::size_t longestLine = 96;
static_assert(14 + abortTextWidth + longest(fileNames) + 2 <= longestLine);
static_assert(10 + longest(lineSpeeds) + 4 + longest(boards) + 2 <= longestLine);

// The last line pads the log to its exact size.
constexpr std::string_view closingText = "C Disconnected";
constexpr std::size_t shortestLog = closingText.size() + 2;

// A transfer line up to its file name; the single-line log continues it.
constexpr std::string_view singleLinePrefix = "14:05:23 1 R     6764     0:04 1411.8 ";

char* put(char* p, std::string_view text) {
    std::memcpy(p, text.data(), text.size());
    return p + text.size();
}

// value right-aligned in width columns, padded with spaces.
char* putRight(char* p, std::uint32_t value, std::size_t width) {
    char* end = p + width;
    char* digit = end;
    do {
        *--digit = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    std::fill(p, digit, ' ');
    return end;
}

char* putTwoDigits(char* p, std::uint32_t value) {
    *p++ = static_cast<char>('0' + value / 10);
    *p++ = static_cast<char>('0' + value % 10);
    return p;
}

char* endLine(char* p) { return put(p, "\r\n"); }

class Date {
public:
    void advance() {
        constexpr std::array<std::uint32_t, 12> monthDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        // The four-year rule is exact between 1901 and 2099, the years used.
        std::uint32_t last = monthDays[month_ - 1] + (month_ == 2 && year_ % 4 == 0 ? 1 : 0);
        if (++day_ <= last) return;
        day_ = 1;
        if (++month_ <= 12) return;
        month_ = 1;
        year_ = year_ == 2099 ? 1990 : year_ + 1;
    }

    // MM-DD-YYYY
    char* put(char* p) const {
        p = putTwoDigits(p, month_);
        *p++ = '-';
        p = putTwoDigits(p, day_);
        *p++ = '-';
        return putRight(p, year_, 4);
    }

private:
    std::uint32_t month_ = 12;
    std::uint32_t day_ = 19;
    std::uint32_t year_ = 2026;
};

class LogWriter {
public:
    explicit LogWriter(bool transfers) : transfers_(transfers) {}

    // About 85 % completed transfers, 5 % aborts and 10 % skip lines; only
    // skip lines without transfers.
    char* line(char* p) {
        std::uint32_t draw = transfers_ ? random_.below(100) : 90 + random_.below(10);
        if (draw < 85) return transfer(p);
        if (draw < 90) return abort(p);
        if (draw < 97) return connect(p);
        return session(p);
    }

private:
    char* transfer(char* p) {
        // Log-uniform sizes, 256 bytes to 2 MiB: many small files, a few big.
        std::uint32_t bits = 8 + random_.below(13);
        std::uint32_t bytes = (1U << bits) + random_.below(1U << bits);
        // Rates 900.0 to 2400.0, most near 1650.
        std::uint32_t tenths = 9000 + random_.below(7501) + random_.below(7501);
        std::uint32_t seconds = std::max(1U, static_cast<std::uint32_t>(std::uint64_t{bytes} * 10 / tenths));

        p = timestamp(p, seconds);
        p = put(p, " 1 ");
        *p++ = direction();
        p = put(p, "  ");
        p = putRight(p, bytes, 7);
        p = putRight(p, seconds / 60, 6);
        *p++ = ':';
        p = putTwoDigits(p, seconds % 60);
        p = putRight(p, tenths / 10, 5);
        *p++ = '.';
        *p++ = static_cast<char>('0' + tenths % 10);
        *p++ = ' ';
        p = put(p, random_.pick(fileNames));
        return endLine(p);
    }

    char* abort(char* p) {
        p = timestamp(p, random_.below(120));
        p = put(p, " 0 ");
        *p++ = direction();
        p = put(p, "  Aborted: ");
        std::string_view reason = random_.pick(abortReasons);
        p = put(p, reason);
        std::size_t padding = abortTextWidth - 9 - reason.size();
        std::memset(p, ' ', padding);
        p += padding;
        p = put(p, random_.pick(fileNames));
        return endLine(p);
    }

    char* connect(char* p) {
        p = put(p, "C Connect ");
        p = put(p, random_.pick(lineSpeeds));
        p = put(p, " to ");
        p = put(p, random_.pick(boards));
        return endLine(p);
    }

    char* session(char* p) {
        date_.advance();
        p = put(p, "D ");
        p = date_.put(p);
        p = put(p, " Bimodem 1.25 session log");
        return endLine(p);
    }

    // Uploads and downloads about evenly.
    char direction() { return random_.below(2) == 0 ? 'S' : 'R'; }

    // HH:MM:SS of the next line, some time after the last one.
    char* timestamp(char* p, std::uint32_t busySeconds) {
        clock_ = (clock_ + busySeconds + 5 + random_.below(55)) % 86'400;
        p = putTwoDigits(p, clock_ / 3600);
        *p++ = ':';
        p = putTwoDigits(p, clock_ / 60 % 60);
        *p++ = ':';
        return putTwoDigits(p, clock_ % 60);
    }

    Random random_;
    Date date_;
    std::uint32_t clock_ = 14 * 3600 + 4 * 60 + 57;
    bool transfers_;
};

// Collects lines in a large buffer and writes it out in few system calls.
class Output {
public:
    explicit Output(int fd) : fd_(fd), buffer_(std::size_t{4} << 20) {}

    // Where the next room bytes go, after writing out the buffer if it is
    // too full for them.
    char* reserve(std::size_t room) {
        if (buffer_.size() - used_ < room) flush();
        return buffer_.data() + used_;
    }

    void commit(const char* end) { used_ = static_cast<std::size_t>(end - buffer_.data()); }

    // count copies of c, in buffer-sized pieces.
    void fill(char c, std::uint64_t count) {
        while (count != 0) {
            std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(count, buffer_.size()));
            char* p = reserve(piece);
            std::memset(p, c, piece);
            commit(p + piece);
            count -= piece;
        }
    }

    // A log cut short is of no use, so a refused write ends the program.
    void flush() {
        const char* p = buffer_.data();
        while (used_ != 0) {
            ssize_t written = ::write(fd_, p, used_);
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) {
                std::perror("make_log: write");
                std::exit(1);
            }
            p += written;
            used_ -= static_cast<std::size_t>(written);
        }
    }

private:
    int fd_;
    std::vector<char> buffer_;
    std::size_t used_ = 0;
};

void writeLog(Output& out, std::uint64_t size, bool transfers) {
    LogWriter writer(transfers);
    std::uint64_t left = size;
    while (left >= longestLine + shortestLog) {
        char* p = out.reserve(longestLine);
        char* end = writer.line(p);
        out.commit(end);
        left -= static_cast<std::uint64_t>(end - p);
    }
    std::size_t closing = static_cast<std::size_t>(left);
    char* p = out.reserve(closing);
    p = put(p, closingText);
    std::memset(p, ' ', closing - shortestLog);
    out.commit(endLine(p + (closing - shortestLog)));
}

// One transfer line whose file name takes up all the size left.
void writeSingleLine(Output& out, std::uint64_t size) {
    out.commit(put(out.reserve(singleLinePrefix.size()), singleLinePrefix));
    out.fill('A', size - singleLinePrefix.size() - 2);
    out.commit(endLine(out.reserve(2)));
}

std::optional<std::uint64_t> parseSize(std::string_view text) {
    std::uint64_t value = 0;
    auto [rest, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || rest == text.data()) return std::nullopt;
    std::string_view suffix(rest, static_cast<std::size_t>(text.data() + text.size() - rest));
    unsigned shift = 0;
    if (suffix == "K" || suffix == "k") shift = 10;
    else if (suffix == "M" || suffix == "m") shift = 20;
    else if (suffix == "G" || suffix == "g") shift = 30;
    else if (!suffix.empty()) return std::nullopt;
    if (value > (UINT64_MAX >> shift)) return std::nullopt;
    return value << shift;
}

int usage() {
    std::fputs("usage: make_log [--no-transfers | --single-line] SIZE [OUT]\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    bool transfers = true;
    bool singleLine = false;
    std::vector<std::string_view> operands;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--no-transfers") transfers = false;
        else if (arg == "--single-line") singleLine = true;
        else if (arg.starts_with("--")) return usage();
        else operands.push_back(arg);
    }
    if (operands.empty() || operands.size() > 2 || (singleLine && !transfers)) return usage();

    std::optional<std::uint64_t> size = parseSize(operands[0]);
    if (!size) return usage();
    std::uint64_t shortest = singleLine ? singleLinePrefix.size() + 2 : shortestLog;
    if (*size < shortest) {
        std::fprintf(stderr, "make_log: SIZE must be at least %zu bytes\n", static_cast<std::size_t>(shortest));
        return 2;
    }

    int fd = STDOUT_FILENO;
    if (operands.size() == 2) {
        std::string path(operands[1]);
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) {
            std::perror(path.c_str());
            return 1;
        }
    } else if (::isatty(fd)) {
        std::fputs("make_log: not writing a log to a terminal; give OUT or redirect\n", stderr);
        return 2;
    }

    Output out(fd);
    if (singleLine) writeSingleLine(out, *size);
    else writeLog(out, *size, transfers);
    out.flush();
    if (fd != STDOUT_FILENO && ::close(fd) != 0) {
        std::perror("make_log: close");
        return 1;
    }
    return 0;
}
