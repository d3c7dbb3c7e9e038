// The program on a real terminal: tmux at 80 x 25, its final screen read
// back with characters and colours, the cursor, the key wait after a
// failure, the terminal left usable after SIGTERM and SIGHUP, Ctrl-C passed
// over, and a large log's screen the same with helper threads as without;
// and at 60 x 20 and 60 x 15, where the summary does not fit.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/generated_logs.h"
#include "support/run_talwnd.h"
#include "support/scratch_directory.h"
#include "support/shell_command.h"
#include "support/tmux_server.h"
#include "support/summary_layout.h"

namespace talwnd::testing {
namespace {

namespace fs = std::filesystem;

bool tmuxAvailable() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

// One cell of a captured screen: its character (UTF-8) and a colour letter:
// r red, c cyan, b brown, Y bright yellow, d anything else.
struct Cell {
    std::string glyph = " ";
    char colour = 'd';
};
using Screen = std::vector<std::vector<Cell>>;

Screen blankScreen() { return Screen(25, std::vector<Cell>(80)); }

// Reads `capture-pane -p -e` output into cells.
Screen parseCapture(const std::string& capture) {
    Screen screen = blankScreen();
    std::size_t row = 0;
    std::size_t column = 0;
    int foreground = 39;
    bool bold = false;
    auto colourLetter = [&] {
        if (foreground == 93 || (bold && foreground == 33)) return 'Y';
        if (foreground == 31) return 'r';
        if (foreground == 36) return 'c';
        if (foreground == 33) return 'b';
        return 'd';
    };
    for (std::size_t i = 0; i < capture.size() && row < 25;) {
        const unsigned char c = static_cast<unsigned char>(capture[i]);
        if (c == '\n') {
            ++row;
            column = 0;
            ++i;
        } else if (c == 0x1b && i + 1 < capture.size() && capture[i + 1] == '[') {
            std::size_t end = i + 2;
            while (end < capture.size() && (std::isdigit(static_cast<unsigned char>(capture[end])) || capture[end] == ';'))
                ++end;
            if (end < capture.size() && capture[end] == 'm') {
                std::string parameters = capture.substr(i + 2, end - i - 2);
                if (parameters.empty()) parameters = "0";
                std::size_t start = 0;
                while (start <= parameters.size()) {
                    const std::size_t semicolon = std::min(parameters.find(';', start), parameters.size());
                    const int value = semicolon > start ? std::stoi(parameters.substr(start, semicolon - start)) : 0;
                    if (value == 0) {
                        foreground = 39;
                        bold = false;
                    } else if (value == 1) {
                        bold = true;
                    } else if (value == 22) {
                        bold = false;
                    } else if ((value >= 30 && value <= 39) || (value >= 90 && value <= 97)) {
                        foreground = value;
                    }
                    start = semicolon + 1;
                }
            }
            i = end + 1;
        } else {
            std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            if (column < 80) screen[row][column] = Cell{capture.substr(i, length), colourLetter()};
            ++column;
            i += length;
        }
    }
    return screen;
}

// Writes code page 437 text into the expected screen at (row, column).
void put(Screen& screen, int row, int column, const std::string& cp437Text, char colour) {
    for (const char c : cp437Text) {
        screen[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)] =
            Cell{toUtf8(std::string(1, c)), colour};
        ++column;
    }
}

// The frame as drawn: red frame, yellow date, cyan title, brown labels.
Screen expectedFrame(const std::string& date) {
    Screen screen = blankScreen();
    const std::vector<std::string> rows = frameRows(date);
    for (std::size_t r = 0; r < rows.size(); ++r) put(screen, static_cast<int>(r + 1), 1, rows[r], 'r');
    put(screen, 4, 9, date, 'Y');
    put(screen, 6, 7, rows[5].substr(6, 66), 'c');
    for (const int row : {9, 11, 17}) put(screen, row, 8, rows[static_cast<std::size_t>(row - 1)].substr(7, 65), 'b');
    put(screen, 14, 10, rows[13].substr(9, 63), 'b');
    return screen;
}

// The sixteen figures at their places, in refresh order.
void putFigures(Screen& screen, const std::vector<std::string>& figures) {
    struct Place {
        int row;
        int column;
    };
    const Place places[16] = {{9, 16},  {11, 16}, {9, 31},  {11, 31}, {9, 51},  {11, 51}, {9, 65},  {11, 65},
                              {14, 16}, {14, 31}, {14, 51}, {14, 65}, {17, 29}, {17, 35}, {17, 50}, {17, 56}};
    for (std::size_t i = 0; i < 16; ++i) {
        const std::string text = (i == 13 || i == 15 ? ":" : "") + figures[i];
        put(screen, places[i].row, places[i].column, text, 'Y');
    }
}

std::string describeRow(const std::vector<Cell>& row, bool colours) {
    std::string text;
    for (const Cell& cell : row) text += colours ? std::string(1, cell.glyph == " " ? ' ' : cell.colour) : cell.glyph;
    return text;
}

// Compares characters everywhere and colours wherever a character is not blank.
void expectScreen(const Screen& actual, const Screen& expected) {
    for (std::size_t r = 0; r < 25; ++r) {
        EXPECT_EQ(describeRow(actual[r], false), describeRow(expected[r], false)) << "characters of row " << r + 1;
        EXPECT_EQ(describeRow(actual[r], true), describeRow(expected[r], true)) << "colours of row " << r + 1;
    }
}

// How the pane is made and what its shell does around talwnd.
struct PaneSetting {
    int rows = 25;
    int columns = 80;
    std::string launcher;      // a command that runs talwnd, such as refuse_threads
    std::string redirections;  // for talwnd's own streams, such as "2>note"
    std::string afterRun;      // shell commands once its status is recorded
};

// A private tmux server with one pane (80 x 25 unless set) running talwnd in
// a scratch directory. The pane's shell records talwnd's process id in "pid"
// and its exit status in "rc", then stays idle so that the screen stays as
// the program left it.
struct TmuxPane {
    TmuxPane(const fs::path& directory, const std::string& cmdline, const PaneSetting& setting = {})
        : server(directory, setting.columns, setting.rows, shellOf(directory, cmdline, setting)) {}

    static std::string shellOf(const fs::path& directory, const std::string& cmdline, const PaneSetting& setting) {
        const std::string inner = "echo $$ > pid; exec env CMDLINE=" + shellQuoted(cmdline) + " " + setting.launcher +
                                  " " + TALWND_BINARY + " " + setting.redirections;
        // A Ctrl-C reaches the pane's shell too: it has a trap for it, not
        // the signal ignored, which talwnd would inherit, so that it goes on.
        return "trap : INT; cd " + shellQuoted(directory.string()) + " && sh -c " + shellQuoted(inner) +
               "; echo $? > rc; " + (setting.afterRun.empty() ? "" : setting.afterRun + "; ") + "exec sleep 100000";
    }
    std::string tmux(const std::string& arguments) const { return server.tmux(arguments); }
    std::string tty() const { return server.tty(); }
    Screen screen() const { return parseCapture(tmux("capture-pane -p -e")); }
    std::string cursor() const { return tmux("display -p '#{cursor_x},#{cursor_y},#{cursor_flag}'"); }

    TmuxServer server;
};

bool finished() { return fs::exists("rc") && fs::file_size("rc") > 0; }

struct ScreenCase {
    const char* name;
    const char* log;
    std::vector<std::string> figures;  // the last refresh; empty when there is none
};

class FinalScreen : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(FinalScreen, ShowsTheSummaryInItsColoursWithTheCursorOnRow21) {
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    ScratchDirectory scratch;
    writeFile("bimodem.log", GetParam().log);
    const std::string before = todaysDate();
    TmuxPane pane(scratch.path, "talwnd");
    ASSERT_TRUE(pane.server.started);
    ASSERT_TRUE(eventually(finished));
    const std::string after = todaysDate();
    EXPECT_EQ(readFile("rc"), "0\n");

    Screen expected = expectedFrame(after);
    if (!GetParam().figures.empty()) putFigures(expected, GetParam().figures);
    Screen actual = pane.screen();
    if (before != after && describeRow(actual[3], false) != describeRow(expected[3], false)) {
        expected = expectedFrame(before);
        if (!GetParam().figures.empty()) putFigures(expected, GetParam().figures);
    }
    expectScreen(actual, expected);
    EXPECT_EQ(pane.cursor(), "0,20,1\n") << "cursor visible at row 21, column 1";
}

INSTANTIATE_TEST_SUITE_P(
    Logs, FinalScreen,
    ::testing::Values(
        ScreenCase{"EmptyLog", "", {}},
        ScreenCase{"FewTransfers",
                   "D 12-19-2026 Bimodem 1.25 session log\r\n"
                   "14:09:25 1 S   975756    10:49 1501.6 ARCHIVE.ZIP\r\n"
                   "14:23:41 0 R  Aborted: carrier lost        QMODEM45.ZIP\r\n"
                   "14:04:57 1 R  1156422    12:26 1549.2 UTILS.ARC\r\n"
                   "14:10:48 1 S    15691     0:59 1598.4 NODELIST.A45\r\n",
                   {"     2", "     1", "   991,447", " 1,156,422", "  0", "  1", " 1550.0", " 1549.2", "     3",
                    " 2,147,869", "  1", " 1549.6", "    11", "48", "    12", "26"}},
        // A billion bytes do not fit "#########,": the overflow form covers
        // the start of the "Aborts:" label.
        ScreenCase{"ByteTotalInOverflowForm",
                   "14:09:25 1 S      1E9     1:00 1000.0 HUGE.ZIP\r\n",
                   {"     1", "     0", "%1,000,000,000", "         0", "  0", "  0", " 1000.0", "    0.0", "     1",
                    "%1,000,000,000", "  0", "  500.0", "     1", " 0", "     0", " 0"}}),
    [](const ::testing::TestParamInfo<ScreenCase>& screenCase) { return std::string(screenCase.param.name); });

std::string rowText(const Screen& screen, int row) {
    std::string text = describeRow(screen[static_cast<std::size_t>(row - 1)], false);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

TEST(TerminalRun, MissingLogWaitsForAKeyThenEnds) {
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    ScratchDirectory scratch;
    TmuxPane pane(scratch.path, "talwnd /H");
    ASSERT_TRUE(pane.server.started);
    ASSERT_TRUE(eventually([&] { return rowText(pane.screen(), 23) == "Hit any key to return to system"; }))
        << rowText(pane.screen(), 23);
    const Screen waiting = pane.screen();
    EXPECT_EQ(rowText(waiting, 21), "File not found in module TALWND10 at address 0001:0010");
    EXPECT_EQ(rowText(waiting, 4).rfind("     \u2551  ", 0), 0u) << "the frame stays above";
    EXPECT_FALSE(finished()) << "the program waits for a key";

    // A key pressed during the short pause before the wait is discarded as
    // pending, so the key is pressed again until the program has ended.
    int presses = 0;
    ASSERT_TRUE(eventually([&] {
        if (presses++ % 20 == 0) pane.tmux("send-keys x");
        return finished();
    }));
    EXPECT_EQ(readFile("rc"), "1\n");
    EXPECT_FALSE(fs::exists("talwnd.his"));
    const std::string cursor = pane.cursor();
    EXPECT_EQ(cursor.substr(cursor.rfind(',')), ",1\n") << "cursor shown again: " << cursor;
}

// The pane's whole text, scrolled-off rows first, as lines without their
// trailing blanks, up to the last line with anything on it.
std::vector<std::string> historyLines(const TmuxPane& pane) {
    std::vector<std::string> lines;
    const std::string capture = pane.tmux("capture-pane -p -S -");
    std::size_t start = 0;
    for (std::size_t end; (end = capture.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = capture.substr(start, end - start);
        line.erase(line.find_last_not_of(' ') + 1);
        lines.push_back(line);
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

// The first `columns` characters of a UTF-8 line, without trailing blanks.
std::string clipped(const std::string& utf8, int columns) {
    std::size_t at = 0;
    for (int column = 0; column < columns && at < utf8.size(); ++column) {
        const auto lead = static_cast<unsigned char>(utf8[at]);
        at += lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    }
    std::string line = utf8.substr(0, at);
    line.erase(line.find_last_not_of(' ') + 1);
    return line;
}

struct SmallTerminalCase {
    const char* name;
    int rows;
    bool logMissing;  // a failure report, with no key wait: the input is not the terminal
};

class SmallTerminal : public ::testing::TestWithParam<SmallTerminalCase> {};

// What the terminal shows of the frame stays whole: the failure report, the
// note and the next prompt come on fresh rows below it, and the note comes
// on standard error.
TEST_P(SmallTerminal, NothingLandsOnTheFrameAndTheNoteIsOnStandardError) {
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    const SmallTerminalCase& c = GetParam();
    ScratchDirectory scratch;
    if (!c.logMissing) writeFile("bimodem.log", "");
    const std::string before = todaysDate();
    TmuxPane pane(scratch.path, "talwnd",
                  {.rows = c.rows, .columns = 60, .launcher = "", .redirections = "</dev/null 2>note", .afterRun = "cat note; printf PROMPT"});
    ASSERT_TRUE(pane.server.started);
    ASSERT_TRUE(eventually([&] {
        const std::vector<std::string> lines = historyLines(pane);
        return !lines.empty() && lines.back() == "PROMPT";
    })) << pane.tmux("capture-pane -p -S -");
    const std::string after = todaysDate();
    EXPECT_EQ(readFile("rc"), c.logMissing ? "1\n" : "0\n");
    const std::string note = "talwnd: the summary needs 80 x 25; this terminal is 60 x " + std::to_string(c.rows);
    EXPECT_EQ(readFile("note"), note + "\n");

    std::vector<std::string> expected;
    std::vector<std::string> frame = frameRows(after);
    const std::vector<std::string> lines = historyLines(pane);
    if (!lines.empty() && lines.size() > 3 && lines[3] != clipped(toUtf8(frame[3]), 60)) frame = frameRows(before);
    // The terminal's bottom-right cell is never written: that scrolls some terminals.
    for (int row = 1; row <= std::min(c.rows, 19); ++row)
        expected.push_back(clipped(toUtf8(frame[static_cast<std::size_t>(row - 1)]), row == c.rows ? 59 : 60));
    if (c.logMissing) {
        expected.push_back("");
        expected.push_back("File not found in module TALWND10 at address 0001:0010");
    }
    expected.push_back(note);
    expected.push_back("PROMPT");
    EXPECT_EQ(lines, expected);
    const std::string cursor = pane.cursor();
    EXPECT_EQ(cursor.substr(cursor.rfind(',')), ",1\n") << "cursor shown: " << cursor;
}

INSTANTIATE_TEST_SUITE_P(TerminalRun, SmallTerminal,
                         ::testing::Values(SmallTerminalCase{"Rows20", 20, false}, SmallTerminalCase{"Rows15", 15, false},
                                           SmallTerminalCase{"Rows20MissingLog", 20, true},
                                           SmallTerminalCase{"Rows15MissingLog", 15, true}),
                         [](const ::testing::TestParamInfo<SmallTerminalCase>& c) { return std::string(c.param.name); });

// A log of about `megabytes` MB that takes the program a while to read.
void writeLongLog(int megabytes) {
    std::string block;
    for (int i = 0; i < 10000; ++i) block += "14:09:25 1 S   975756    10:49 1501.6 ARCHIVE.ZIP\r\n";
    std::ofstream log("bimodem.log", std::ios::binary);
    for (int i = 0; i < 2 * megabytes; ++i) log << block;
}

// The terminal is given back after a signal that ends the run.
class EndingSignal : public ::testing::TestWithParam<int> {};

TEST_P(EndingSignal, LeavesTheTerminalUsable) {
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    ScratchDirectory scratch;
    writeLongLog(300);
    TmuxPane pane(scratch.path, "talwnd");
    ASSERT_TRUE(pane.server.started);
    ASSERT_TRUE(eventually([&] { return pane.screen()[13][20].glyph != " "; })) << "figures are being refreshed";
    ASSERT_FALSE(finished()) << "the log is too short to interrupt";
    const pid_t pid = static_cast<pid_t>(std::stol(readFile("pid")));
    ASSERT_EQ(kill(pid, GetParam()), 0);
    ASSERT_TRUE(eventually(finished));

    const std::string cursor = pane.cursor();
    EXPECT_EQ(cursor.substr(cursor.rfind(',')), ",1\n") << "cursor visible: " << cursor;
    const std::string modes = commandOutput("stty -a -F " + pane.tty());
    EXPECT_NE(modes.find(" echo "), std::string::npos) << modes;
    EXPECT_NE(modes.find(" icanon "), std::string::npos) << modes;
}

INSTANTIATE_TEST_SUITE_P(TerminalRun, EndingSignal, ::testing::Values(SIGTERM, SIGHUP, SIGPIPE),
                         [](const ::testing::TestParamInfo<int>& signal) {
                             return std::string("SIG") + sigabbrev_np(signal.param);
                         });

// Ctrl-C does not interrupt the run: the summary is finished and the status
// is 0.
// The uploads count on the pane's screen, or -1 where none is shown.
long shownUploads(const TmuxPane& pane) {
    const std::string text = pane.tmux("capture-pane -p");
    const std::size_t label = text.find("Uploads:");
    if (label == std::string::npos) return -1;
    const char* const start = text.c_str() + label + 8;
    char* end = nullptr;
    const long count = std::strtol(start, &end, 10);
    return end == start ? -1 : count;
}

// The log is a FIFO that the test feeds, so that the run is surely reading
// when Ctrl-C comes, and reads on after it.
TEST(TerminalRun, CtrlCDoesNotInterruptTheRun) {
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    ScratchDirectory scratch;
    ASSERT_EQ(mkfifo("bimodem.log", 0644), 0);
    // Not inherited by the pane's processes, so that closing it ends the log.
    const int log = open("bimodem.log", O_RDWR | O_CLOEXEC);
    ASSERT_GE(log, 0);
    const std::string line = "14:09:25 1 S   975756    10:49 1501.6 ARCHIVE.ZIP\r\n";
    const auto feed = [&] { return write(log, line.data(), line.size()) == static_cast<ssize_t>(line.size()); };
    TmuxPane pane(scratch.path, "talwnd");
    ASSERT_TRUE(pane.server.started);
    ASSERT_TRUE(feed());
    ASSERT_TRUE(eventually([&] { return shownUploads(pane) == 1; })) << "the first transfer is shown";
    pane.tmux("send-keys C-c");
    ASSERT_TRUE(feed());
    const bool readOn = eventually([&] { return shownUploads(pane) == 2; });
    close(log);
    ASSERT_TRUE(readOn) << "the run reads on after Ctrl-C";
    ASSERT_TRUE(eventually(finished));
    EXPECT_EQ(readFile("rc"), "0\n");
    const std::string cursor = pane.cursor();
    EXPECT_EQ(cursor, "0,20,1\n") << "the run ended normally, with the cursor on row 21";
}

// Whatever helper threads the run takes, it ends on the screen of a run that
// may start none.
TEST(TerminalRun, ALargeLogEndsOnTheScreenOfARunWithoutThreads) {
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    if (!talwndRunsNatively()) GTEST_SKIP() << "an emulator cannot run without threads of its own";
    ScratchDirectory scratch;
    // Several megabytes, past the size from which a run on a terminal takes
    // helper threads.
    writeFile("bimodem.log", mixedLog(std::size_t{4} << 20));
    const auto finalScreen = [&](const std::string& launcher) {
        fs::remove("rc");
        TmuxPane pane(scratch.path, "talwnd", {.rows = 25, .columns = 80, .launcher = launcher, .redirections = "", .afterRun = ""});
        EXPECT_TRUE(pane.server.started);
        EXPECT_TRUE(eventually(finished, std::chrono::seconds(120)));
        EXPECT_EQ(readFile("rc"), "0\n") << launcher;
        return pane.screen();
    };
    const Screen threaded = finalScreen("");
    Screen alone = finalScreen(TALWND_REFUSE_THREADS);
    alone[3] = threaded[3];  // the date's row, which a midnight between the runs would change
    expectScreen(threaded, alone);
    EXPECT_NE(threaded[8][20].glyph, " ") << "the uploads are counted";
}

}  // namespace
}  // namespace talwnd::testing
