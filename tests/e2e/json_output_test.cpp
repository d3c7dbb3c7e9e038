// The program run with --json: one JSON object that parses, whose texts are
// those of the history block the same run appends, or the failure alone;
// nothing else on the output, no terminal set-up and no key wait.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/generated_logs.h"
#include "support/pseudo_terminal.h"
#include "support/random.h"
#include "support/run_talwnd.h"
#include "support/scratch_directory.h"
#include "support/shell_command.h"
#include "support/summary_layout.h"

namespace talwnd::testing {
namespace {

namespace fs = std::filesystem;

std::string sampleLog() { return readFile(fs::path(TALWND_SOURCE_DIR) / "examples" / "bimodem.log"); }

bool pythonAvailable() { return std::system("command -v python3 >/dev/null 2>&1") == 0; }

// What python3's own JSON reader makes of the text.
bool parsesAsJson(const std::string& text) {
    // The text goes through a file in the current directory, so callers need a scratch directory
    // first; the file is removed again before the next log is checked.
    writeFile("output.json", text);
    // The status is also nonzero when python3 cannot be run, which would look like bad JSON; the
    // caller therefore skips the test beforehand if python3 is not installed.
    const bool parsed = std::system("python3 -m json.tool output.json >/dev/null 2>&1") == 0;
    fs::remove("output.json");
    return parsed;
}

// "uploads.transfers" and so on: each figure's text, from the one line the
// program writes, "date" its date.
std::map<std::string, std::string> textsOfTheObject(const std::string& json) {
    std::map<std::string, std::string> texts;
    std::smatch date;
    // Anchored at the start, so the date counts only as the object's first member. Without it the
    // "date" key stays out, and the caller's lookup yields an empty text that matches neither day.
    if (std::regex_search(json, date, std::regex("^\\{\"date\": \"([^\"]*)\""))) texts["date"] = date[1];
    // The lazy match stops at the first "}}", where the last figure and its group both close. The
    // second capture keeps the figure's own brace, which the member pattern needs: {"bytes":
    // {"value": 5, "text": "5"}} gives "bytes": {"value": 5, "text": "5"}.
    const std::regex group("\"(uploads|downloads|total)\": \\{(.*?\\})\\}");
    const std::regex member("\"(\\w+)\": \\{\"value\": [^,]+, \"text\": \"([^\"]*)\"\\}");
    for (std::sregex_iterator g(json.begin(), json.end(), group), end; g != end; ++g) {
        // A named copy, because the inner iterator and its matches point into this string and must
        // not outlive it.
        const std::string members = (*g)[2];
        for (std::sregex_iterator m(members.begin(), members.end(), member); m != end; ++m)
            texts[std::string((*g)[1]) + "." + std::string((*m)[1])] = (*m)[2];
    }
    return texts;
}

// The same from the history block in talwnd.his, which holds one.
std::map<std::string, std::string> textsOfTheHistoryBlock() {
    const std::string history = readFile("talwnd.his");
    std::map<std::string, std::string> texts;
    // The matches refer into `history`, so that string has to stay alive and unchanged while they
    // are read.
    std::smatch match;
    if (std::regex_search(history, match, std::regex(R"((\d\d-\d\d-\d\d\d\d) )"))) texts["date"] = match[1];
    const std::pair<const char*, const char*> rows[] = {
        {"uploads", "Uploads:"}, {"downloads", "Dnloads:"}, {"total", "Total:"}};
    for (const auto& [group, label] : rows) {
        // A row such as "Uploads: 3 Bytes: 1000 Aborts: 1 Avg bps: 1500 " gives 3, 1000, 1 and
        // 1500, as text. The figures are not converted, so a difference in formatting from the
        // JSON texts shows up too.
        const std::regex row(std::string(label) + R"( +(\S+) Bytes: +(\S+) +Aborts: +(\S+) +Avg bps: +(\S+) )");
        // A row that does not match leaves its four keys out; the caller then sees it as a
        // difference between the two maps.
        if (!std::regex_search(history, match, row)) continue;
        texts[std::string(group) + ".transfers"] = match[1];
        texts[std::string(group) + ".bytes"] = match[2];
        texts[std::string(group) + ".aborts"] = match[3];
        texts[std::string(group) + ".average_bps"] = match[4];
    }
    // Minutes stop at the first colon: "12:05 (Uploads)" gives "12" and "05", the leading zero
    // kept. The total has no time here, so these four keys and the three rows of four make
    // sixteen.
    const std::regex times(R"(Total Transfer Time: +([^ :]+):(\S+) \(Uploads\) +([^ :]+):(\S+) \(Downloads\))");
    if (std::regex_search(history, match, times)) {
        texts["uploads.minutes"] = match[1];
        texts["uploads.seconds"] = match[2];
        texts["downloads.minutes"] = match[3];
        texts["downloads.seconds"] = match[4];
    }
    return texts;
}

// The failure line that a normal run over the same log ends its stream
// with, as the JSON object gives it.
std::string failureObjectOfANormalRun() {
    // Reads the bimodem.log that the caller left in the current directory. No switch is given, so
    // the caller can still check afterwards that no history file exists.
    const RunResult normal = runTalwnd({.environment = {}});
    EXPECT_EQ(normal.exitStatus, 1);
    std::smatch match;
    // For example "Overflow in module TALWND10 at address 0002:0010" becomes {"failure": {"text":
    // "Overflow", "location": "0002:0010"}}. The text cannot hold a CR or LF, so it begins right
    // after the line end before it.
    const std::regex failureLine(R"(\r\n([^\r\n]+) in module TALWND10 at address ([0-9A-F]{4}:[0-9A-F]{4})\r\n$)");
    // This text is no JSON object, so the caller's comparison fails and its message tells why.
    if (!std::regex_search(normal.output, match, failureLine)) return "no failure line";
    return "{\"failure\": {\"text\": \"" + std::string(match[1]) + "\", \"location\": \"" + std::string(match[2]) +
           "\"}}\n";
}

// Logs of every kind: none at all, the sample, hostile ones that often
// fail, and long ones that the scan's helper threads read, with and without
// a failing last line.
std::vector<std::string> generatedLogs() {
    std::vector<std::string> logs{"", sampleLog()};
    Random random{0x9E3779B97F4A7C15u};
    for (int i = 0; i < 40; ++i) {
        std::string log;
        // One to eight parts: i = 0 gives one, i = 7 gives eight, i = 8 one again. As eight is
        // even, logs with an odd number of parts pass true to hostileLog and those with an even
        // number pass false.
        for (int part = 0; part <= i % 8; ++part) log += hostileLog(random, i % 2 == 0);
        logs.push_back(log);
    }
    logs.push_back(longLog(false, 120'000));
    logs.push_back(longLog(true, 120'000));
    return logs;
}

TEST(JsonOutput, ParsesAndAgreesWithTheHistoryBlockOfTheSameRun) {
    if (!pythonAvailable()) GTEST_SKIP() << "python3 is not installed";
    ScratchDirectory scratch;
    int failed = 0;
    int ended = 0;
    int index = 0;
    for (const std::string& log : generatedLogs()) {
        const std::string name = "log " + std::to_string(index++);
        writeFile("bimodem.log", log);
        // Without this a block from the log before would still be there: the parser expects a
        // single block, and the failure branch expects no file. Removing a file that does not
        // exist is no error.
        fs::remove("talwnd.his");
        // The date is taken on both sides of the run, so a run across midnight may show either
        // day.
        const std::string dateBefore = todaysDate();
        const RunResult run = runTalwnd({.environment = {"CMDLINE=talwnd /H"}, .arguments = {"--json"}});
        const std::string dateAfter = todaysDate();
        ASSERT_TRUE(parsesAsJson(run.output)) << name << ": " << run.output;
        // The first line end must also be the last byte. Empty output would pass here, as both
        // sides would then be npos, but the parse check above has already refused it.
        ASSERT_EQ(run.output.find('\n'), run.output.size() - 1) << name << ": one line";
        for (const char c : run.output) ASSERT_TRUE(c >= ' ' ? c <= '~' : c == '\n') << name << ": ASCII";
        if (run.exitStatus == 1) {
            ++failed;
            // The failure is compared with a second run over the same log without --json, so no
            // list of expected failures is kept here.
            EXPECT_EQ(run.output, failureObjectOfANormalRun()) << name;
            EXPECT_FALSE(fs::exists("talwnd.his")) << name;
            continue;
        }
        ASSERT_EQ(run.exitStatus, 0) << name;
        ++ended;
        EXPECT_NE(run.output.find(", \"failure\": null}\n"), std::string::npos) << name;
        std::map<std::string, std::string> texts = textsOfTheObject(run.output);
        std::map<std::string, std::string> history = textsOfTheHistoryBlock();
        // The frame's date, from the run's start; the history block's from its end.
        EXPECT_TRUE(texts["date"] == dateBefore || texts["date"] == dateAfter) << name << ": " << texts["date"];
        EXPECT_TRUE(history["date"] == dateBefore || history["date"] == dateAfter) << name << ": " << history["date"];
        // The two dates come from different moments and may differ around midnight; they were
        // checked above and must not spoil the comparison of the figures.
        texts.erase("date");
        history.erase("date");
        // The count also keeps two empty maps, from patterns that no longer match, from passing as
        // equal.
        EXPECT_EQ(texts.size(), 16u) << name << ": sixteen figures";
        EXPECT_EQ(texts, history) << name;
    }
    // Each branch must have been taken at least six times over the 44 logs, or the loop would
    // prove little about it.
    EXPECT_GT(failed, 5);  // the failures were reached
    EXPECT_GT(ended, 5);
}

// With the standard input and output on a terminal: the object alone, no
// escape sequence, and a failure without the key wait.
TEST(JsonOutput, OnATerminalNothingButTheObject) {
    ScratchDirectory scratch;
    for (const bool failing : {false, true}) {
        // 1E10 is 10,000,000,000, more than the 4,294,967,295 that 32 bits hold, so the added last
        // line makes the run fail with "Overflow".
        writeFile("bimodem.log", sampleLog() + (failing ? "14:05:33 1 S    1E10    0:05 1650.5 X\r\n" : ""));
        PseudoTerminal pty(25, 80);
        std::string binary = TALWND_BINARY;
        std::string option = "--json";
        char* argv[] = {binary.data(), option.data(), nullptr};
        char term[] = "TERM=xterm";
        // TERM is the whole environment: no CMDLINE reaches the run, and --json is its only
        // instruction.
        char* envp[] = {term, nullptr};
        const pid_t child = fork();
        if (child == 0) {
            dup2(pty.program, 0);
            dup2(pty.program, 1);
            execve(TALWND_BINARY, argv, envp);
            _exit(127);
        }
        int status = 0;
        // WNOHANG returns 0 while the child still runs, so a run stuck waiting for a key becomes a
        // failed check instead of a hanging test.
        const bool ended = eventually([&] { return waitpid(child, &status, WNOHANG) == child; });
        // The child is killed and reaped before the assertion below can leave the test.
        if (!ended) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
        }
        ASSERT_TRUE(ended) << (failing ? "a failure waits for a key" : "the run does not end");
        EXPECT_EQ(WEXITSTATUS(status), failing ? 1 : 0);
        const std::string output = drain(pty.user);
        EXPECT_EQ(output.find('\x1b'), std::string::npos);
        if (failing) {
            // The program writes a bare line feed; the terminal's output processing puts the
            // carriage return before it.
            EXPECT_EQ(output, "{\"failure\": {\"text\": \"Overflow\", \"location\": \"0002:0010\"}}\r\n");
        } else {
            // Searching backwards from position 0 can only match at the very start, so this tests
            // for a prefix.
            EXPECT_EQ(output.rfind("{\"date\": ", 0), 0u) << output;
        }
    }
}

// The report files the switches ask for are a normal run's.
TEST(JsonOutput, TheSwitchesAppendANormalRunsReportFiles) {
    ScratchDirectory scratch;
    writeFile("bimodem.log", sampleLog());
    const std::string dateBefore = todaysDate();
    ASSERT_EQ(runTalwnd({.environment = {"CMDLINE=talwnd /H /A"}}).exitStatus, 0);
    const std::string history = readFile("talwnd.his");
    const std::string ansi = readFile("talwnd.ans");
    // Report files are appended to, so the second run has to start without them to be comparable
    // with the first.
    fs::remove("talwnd.his");
    fs::remove("talwnd.ans");
    ASSERT_EQ(runTalwnd({.environment = {}, .arguments = {"--json", "/H", "/A"}}).exitStatus, 0);
    if (todaysDate() != dateBefore) GTEST_SKIP() << "the runs spanned midnight";
    EXPECT_EQ(readFile("talwnd.his"), history);
    EXPECT_EQ(readFile("talwnd.ans"), ansi);
}

// A closed pipe leaves the status at 0, a refused output makes it 1 and
// is named on standard error.
TEST(JsonOutput, ARefusedOutputGivesStatusOne) {
    ScratchDirectory scratch;
    writeFile("bimodem.log", sampleLog());
    const RunResult gone =
        runTalwnd({.environment = {}, .arguments = {"--json"}, .readerGone = true, .captureStandardError = true});
    EXPECT_EQ(gone.exitStatus, 0);
    EXPECT_EQ(gone.standardError, "");
    // On Linux, /dev/full refuses every write with ENOSPC, the error whose text the expected
    // message ends with.
    const RunResult full = runTalwnd(
        {.environment = {}, .arguments = {"--json"}, .outputFile = "/dev/full", .captureStandardError = true});
    EXPECT_EQ(full.exitStatus, 1);
    EXPECT_EQ(full.standardError, "talwnd: standard output: No space left on device\n");
}

enum class Output : unsigned char { json, stream, usage, usageError };

// One command line and what it must lead to. An empty `cmdline` optional leaves CMDLINE unset,
// which differs from setting it to an empty text; `name` becomes part of the test's name, so it
// must be unique and hold only letters, digits or underscores.
struct OptionCase {
    const char* name;
    std::optional<std::string> cmdline;
    std::vector<std::string> arguments;
    Output output;
    bool history;
};

class JsonOptions : public ::testing::TestWithParam<OptionCase> {};

TEST_P(JsonOptions, GiveTheirOutputAndReports) {
    ScratchDirectory scratch;
    writeFile("bimodem.log", sampleLog());
    std::vector<std::string> environment;
    if (GetParam().cmdline) environment.push_back("CMDLINE=" + *GetParam().cmdline);
    const RunResult run = runTalwnd({.environment = environment, .arguments = GetParam().arguments,
                                     .captureStandardError = true});
    switch (GetParam().output) {
        case Output::json:
            EXPECT_EQ(run.exitStatus, 0);
            EXPECT_EQ(run.output.rfind("{\"date\": ", 0), 0u) << run.output;
            break;
        case Output::stream:
            EXPECT_EQ(run.exitStatus, 0);
            EXPECT_NE(run.output.find("Tallowind V1.0"), std::string::npos);
            break;
        case Output::usage:
            EXPECT_EQ(run.exitStatus, 0);
            EXPECT_EQ(run.output.rfind("Usage: talwnd", 0), 0u) << run.output;
            break;
        case Output::usageError:
            EXPECT_EQ(run.exitStatus, 2);
            EXPECT_EQ(run.output, "");
            EXPECT_EQ(run.standardError.rfind("talwnd: ", 0), 0u) << run.standardError;
            break;
    }
    if (GetParam().output != Output::usageError) {
        EXPECT_EQ(run.standardError, "");
    }
    // Checked in both directions: a history file that should not be there fails the case just as a
    // missing one does.
    EXPECT_EQ(fs::exists("talwnd.his"), GetParam().history);
}

// The cases fix how the two sources combine. With CMDLINE set, the switches come from it and
// operands are ignored, yet --json counts only as an option argument. It must stand before the
// operands, in lower case and without a value, else the run ends with status 2, even when CMDLINE
// is set.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, JsonOptions,
    ::testing::Values(OptionCase{"Json", std::nullopt, {"--json"}, Output::json, false},
                      OptionCase{"JsonWithASwitch", std::nullopt, {"--json", "/H"}, Output::json, true},
                      OptionCase{"JsonTwiceThenTheEnd", std::nullopt, {"--json", "--json", "--", "/H"}, Output::json,
                                 true},
                      OptionCase{"JsonAfterTheEndIsAnOperand", std::nullopt, {"--", "--json"}, Output::stream, false},
                      OptionCase{"JsonWithHelp", std::nullopt, {"--json", "-h", "/H"}, Output::usage, false},
                      OptionCase{"JsonWithCmdline", "talwnd /H", {"--json"}, Output::json, true},
                      OptionCase{"JsonIgnoresTheOperandsWithCmdline", "talwnd", {"--json", "/H"}, Output::json, false},
                      OptionCase{"CmdlineIsNotReadForJson", "talwnd --json /H", {}, Output::stream, true},
                      OptionCase{"JsonAfterAnOperand", std::nullopt, {"/H", "--json"}, Output::usageError, false},
                      OptionCase{"JsonAfterAnOperandWithCmdline", "talwnd /H", {"/H", "--json"}, Output::usageError,
                                 false},
                      OptionCase{"JsonWithAValue", "talwnd /H", {"--json=1"}, Output::usageError, false},
                      OptionCase{"JsonInCapitals", std::nullopt, {"--JSON"}, Output::usageError, false}),
    [](const ::testing::TestParamInfo<OptionCase>& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace talwnd::testing
