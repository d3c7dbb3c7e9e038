// Every argument quoted as the shell reads it back, on one line, with
// nothing a terminal acts on, cut whole where it does not fit.

#include "text/shell_quote.h"

#include <gtest/gtest.h>

#include <string>

namespace talwnd {
namespace {

std::string quoted(std::string_view text, std::size_t room) {
    std::string out(room, '\0');
    out.resize(shellQuoted(text, out.data(), room));
    return out;
}

TEST(ShellQuoted, WritesEachByteAsLsDoes) {
    const struct {
        std::string_view text;
        std::string_view quoted;  // as ls --quoting-style=shell-escape-always writes it, but for a lone quote
    } cases[] = {
        {"", "''"},
        {"--bogus", "'--bogus'"},
        {"a b", "'a b'"},
        {"a\nb", "'a'$'\\n''b'"},
        {"\nb", "''$'\\n''b'"},
        {"a\n", "'a'$'\\n'"},
        {"a\n\tb", "'a'$'\\n\\t''b'"},
        {"\a\b\v\f\r", "''$'\\a\\b\\v\\f\\r'"},
        {"a\x1b[2J", "'a'$'\\033''[2J'"},
        {std::string_view("\0\x01", 2), "''$'\\000\\001'"},
        {"a\x7f", "'a'$'\\177'"},
        {"a\xff" "b", "'a'$'\\377''b'"},
        {"\xc3\xa9", "'\xc3\xa9'"},
        {"\xe2\x82\xac\xf0\x9f\x98\x80", "'\xe2\x82\xac\xf0\x9f\x98\x80'"},
        // C1 controls, a sequence cut short, an overlong form, a surrogate
        // and one past U+10FFFF: escaped byte by byte.
        {"\xc2\x85x", "''$'\\302\\205''x'"},
        {"\xc3", "''$'\\303'"},
        {"\xe2\x82x", "''$'\\342\\202''x'"},
        {"\xc0\xaf", "''$'\\300\\257'"},
        {"\xed\xa0\x80", "''$'\\355\\240\\200'"},
        {"\xf4\x90\x80\x80", "''$'\\364\\220\\200\\200'"},
        {"a'b", "'a'\\''b'"},
        {"a'$b", "'a'\\''$b'"},
        {"a'\nb", "'a'\\'''$'\\n''b'"},
    };
    for (const auto& c : cases) EXPECT_EQ(quoted(c.text, 64), c.quoted) << c.text;
}

// A cut never splits an escape, a UTF-8 sequence or a quote's '\'', and the
// quotes are closed before the mark.
TEST(ShellQuoted, ATextThatDoesNotFitIsCutWhole) {
    const struct {
        std::string_view text;
        std::size_t room;
        std::string_view quoted;
    } cases[] = {
        {"abcdef", 8, "'abcdef'"},
        {"abcdefg", 8, "'abc'..."},
        {"ab\x1b" "cd", 15, "'ab'$'\\033''cd'"},
        {"ab\x1b" "cd", 14, "'ab'$'\\033'..."},
        {"ab\x1b" "cd", 13, "'ab'..."},
        {"a\xc3\xa9" "bcd", 8, "'a\xc3\xa9" "bcd'"},
        {"a\xc3\xa9" "bcde", 8, "'a\xc3\xa9'..."},
        {"a\xc3\xa9" "bcde", 7, "'a'..."},
        {"ab'cd", 9, "'ab'..."},
        {"abc", shellQuotedLeastRoom, "'abc'"},
        {"abcd", shellQuotedLeastRoom, "''..."},
    };
    for (const auto& c : cases) EXPECT_EQ(quoted(c.text, c.room), c.quoted) << c.text << " in " << c.room;
}

}  // namespace
}  // namespace talwnd
