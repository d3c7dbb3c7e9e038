/*
 * Runs one writing sequence through three consoles: one with no display opened, one with a
 * terminal display on a pseudo terminal, one with a stream display on a pipe. After each run the
 * model's rows show whether the text went there. Each console is then closed and written to again,
 * which must reach the model whatever was open before. The stream's bytes are read back once,
 * after the last case.
 */
#include "text/display.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/screen_rows.h"
#include "support/pseudo_terminal.h"
#include "text/stream_display.h"
#include "text/terminal_display.h"
#include "text/text_console.h"

namespace talwnd {
namespace {

using testing::rowText;

void writeSomething(TextConsole& console) {
    clearScreen(console);
    // From column 5 "abc" has four blanks before it, and the line end puts "de" at column 1 of row
    // 4.
    placeCursor(console, 3, 5);
    writeLine(console, "abc");
    writeText(console, "de");
}

// Which kind of display a console has decides where its text goes: the
// model takes it on its own and on a terminal, the stream instead of the
// model; once closed, every console is the model alone again.
TEST(Display, EachKindTakesTheTextWhereItBelongs) {
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    testing::PseudoTerminal pty(25, 80);
    auto stream = std::make_unique<StreamDisplay>();
    auto terminal = std::make_unique<TerminalDisplay>();
    const struct {
        const char* kind;
        void (*open)(TextConsole&, StreamDisplay&, TerminalDisplay&, int pipe, int pty);
        bool modelTakesText;
        bool keyWait;
    } cases[] = {
        {"model alone", [](TextConsole&, StreamDisplay&, TerminalDisplay&, int, int) {}, true, false},
        {"terminal", [](TextConsole& c, StreamDisplay&, TerminalDisplay& t, int, int fd) { openTerminalDisplay(c, t, fd, fd); },
         true, true},
        {"stream", [](TextConsole& c, StreamDisplay& s, TerminalDisplay&, int fd, int) { openStreamDisplay(c, s, fd); },
         false, false},
    };
    for (const auto& c : cases) {
        TextConsole console;
        c.open(console, *stream, *terminal, pipeEnds[1], pty.program);
        // Asked again after closing, where the answer must be false even for the terminal.
        EXPECT_EQ(keyWaitPossible(console), c.keyWait) << c.kind;
        writeSomething(console);
        updateDisplay(console);
        EXPECT_EQ(rowText(console, 3), c.modelTakesText ? "    abc" : "") << c.kind;
        EXPECT_EQ(rowText(console, 4), c.modelTakesText ? "de" : "") << c.kind;
        closeDisplay(console);
        EXPECT_FALSE(keyWaitPossible(console)) << c.kind;
        placeCursor(console, 10, 1);
        writeLine(console, "after");
        EXPECT_EQ(rowText(console, 10), "after") << c.kind;
    }
    ::close(pipeEnds[1]);
    std::string bytes(64, '\0');
    bytes.resize(static_cast<std::size_t>(::read(pipeEnds[0], bytes.data(), bytes.size())));
    ::close(pipeEnds[0]);
    // The clearing, the cursor placement and the "after" written once closed must leave no bytes
    // here; only the line end shows, as "\r\n".
    EXPECT_EQ(bytes, "abc\r\nde");
}

}  // namespace
}  // namespace talwnd
