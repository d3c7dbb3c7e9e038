#include "app/run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "base/failure.h"
#include "app/display_kinds.h"
#include "support/generated_logs.h"
#include "support/pseudo_terminal.h"
#include "support/scratch_directory.h"
#include "support/terminal_emulator.h"
#include "text/terminal_display.h"

namespace talwnd {
namespace {

std::string shownText(const testing::TerminalEmulator& terminal, int row, int column, int length) {
    std::string text;
    for (int at = column; at < column + length; ++at) text += terminal.at(row, at).glyph;
    return text;
}

// A run on a pseudo-terminal, on a thread of its own, in the current
// directory.
struct RunOnTerminal {
    testing::PseudoTerminal pty{25, 80};
    std::unique_ptr<TerminalDisplay> display = std::make_unique<TerminalDisplay>();
    TextConsole console;
    testing::TerminalEmulator terminal{25, 80};
    bool failed = false;
    std::thread runner;

    RunOnTerminal() {
        openTerminalDisplay(console, *display, pty.program, pty.program);
        runner = std::thread([this] {
            const char* const environment[] = {nullptr};
            try {
                run(console, terminalKind, environment, {});
            } catch (const Failure&) {
                failed = true;
            }
        });
    }
    // Whether the terminal comes to show `text` at row 9, column 8, within
    // about five seconds.
    bool comesToShow(const std::string& text) {
        for (int i = 0; i < 100; ++i) {
            feed(terminal, testing::drain(pty.user, 50));
            if (shownText(terminal, 9, 8, static_cast<int>(text.size())) == text) return true;
        }
        return false;
    }
    void finish() {
        runner.join();
        closeDisplay(console);
    }
};

// A log that is a pipe whose writer pauses after three transfers: the
// terminal shows them while the run waits for more, long before the clock
// would have the display brought up to date after a number of refreshes.
TEST(Run, OnATerminalWhatWasReadIsShownWhileTheLogWaits) {
    testing::ScratchDirectory scratch;
    ASSERT_EQ(::mkfifo("bimodem.log", 0600), 0);
    RunOnTerminal on;
    const int writer = ::open("bimodem.log", O_WRONLY);
    ASSERT_GE(writer, 0);
    std::string lines;
    for (int i = 0; i < 3; ++i) lines += testing::transfer('S', std::to_string(1000 + i), "0", "05", "1650.5") + "\r\n";
    ASSERT_EQ(::write(writer, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
    const bool shown = on.comesToShow("Uploads:     3");
    ::close(writer);
    on.finish();
    EXPECT_FALSE(on.failed);
    EXPECT_TRUE(shown) << "row 9 shows \"" << shownText(on.terminal, 9, 1, 80) << '"';
}

// A pipe's open waits for its writer, and the frame is seen meanwhile.
TEST(Run, OnATerminalTheFrameIsShownWhileTheLogsOpenWaits) {
    testing::ScratchDirectory scratch;
    ASSERT_EQ(::mkfifo("bimodem.log", 0600), 0);
    RunOnTerminal on;
    const bool shown = on.comesToShow("Uploads:");
    ::close(::open("bimodem.log", O_WRONLY));  // an empty log
    on.finish();
    EXPECT_FALSE(on.failed);
    EXPECT_TRUE(shown) << "row 9 shows \"" << shownText(on.terminal, 9, 1, 80) << '"';
}

}  // namespace
}  // namespace talwnd
