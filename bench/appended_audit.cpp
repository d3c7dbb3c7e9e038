// Reads what bench/appender-at-limit left in the history file: whole
// history blocks, the appender's numbered lines, and anything else, which is
// part of a block.
//
//   appended_audit FILE LINES BLOCK [BLOCK...]
//
// LINES is how many lines the appender wrote; each BLOCK file holds one
// whole block as a run writes it (one for each date the runs may have
// given). Prints the whole blocks, the torn part-blocks (each stretch of
// bytes that is neither), and the appender's lines that are missing.

#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t lineLength = 14;  // "line", eight digits, CR LF

std::string contents(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The number of the appender's line that starts at `at`, or -1.
long lineAt(std::string_view text, std::size_t at) {
    if (text.size() - at < lineLength || text.compare(at, 4, "line") != 0 || text.compare(at + 12, 2, "\r\n") != 0)
        return -1;
    long number = 0;
    const char* const digits = text.data() + at + 4;
    const auto [rest, error] = std::from_chars(digits, digits + 8, number);
    return error == std::errc{} && rest == digits + 8 ? number : -1;
}

// The length of the whole block that starts at `at`, or 0.
std::size_t blockAt(std::string_view text, std::size_t at, const std::vector<std::string>& blocks) {
    for (const std::string& block : blocks)
        if (text.compare(at, block.size(), block) == 0) return block.size();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fputs("usage: appended_audit FILE LINES BLOCK [BLOCK...]\n", stderr);
        return 2;
    }
    const std::string text = contents(argv[1]);
    const std::string_view count(argv[2]);
    unsigned long lines = 0;
    std::from_chars(count.data(), count.data() + count.size(), lines);
    std::vector<std::string> blocks;
    for (int argument = 3; argument < argc; ++argument) blocks.push_back(contents(argv[argument]));

    std::vector<bool> seen(lines);
    unsigned long wholeBlocks = 0;
    unsigned long tornBlocks = 0;
    for (std::size_t at = 0; at < text.size();) {
        if (const std::size_t length = blockAt(text, at, blocks)) {
            ++wholeBlocks;
            at += length;
            continue;
        }
        if (const long number = lineAt(text, at); number >= 0) {
            if (static_cast<unsigned long>(number) < lines) seen[static_cast<std::size_t>(number)] = true;
            at += lineLength;
            continue;
        }
        ++tornBlocks;
        do ++at;
        while (at < text.size() && lineAt(text, at) < 0 && blockAt(text, at, blocks) == 0);
    }
    unsigned long lost = 0;
    for (const bool line : seen) lost += line ? 0 : 1;
    std::printf("whole blocks %lu, torn part-blocks %lu, lost appender lines %lu of %lu\n", wholeBlocks, tornBlocks,
                lost, lines);
    return 0;
}
