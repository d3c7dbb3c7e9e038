// What the program makes of its arguments: --help and --version answered
// without a run, a usage error refused without one, the switches taken from
// the arguments after the options when CMDLINE is not set at all, and those
// arguments ignored when it is set, even to the empty text.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/program_options.h"
#include "support/pseudo_terminal.h"
#include "support/run_talwnd.h"
#include "support/scratch_directory.h"

namespace talwnd::testing {
namespace {

namespace fs = std::filesystem;

std::string sampleLog() { return readFile(fs::path(TALWND_SOURCE_DIR) / "examples" / "bimodem.log"); }

// The version that CMakeLists.txt gives the project.
std::string projectVersion() {
    // Falling back to "none" makes the version comparison fail with a readable text, because the
    // program's own version is made of digits and dots.
    const std::string lists = readFile(fs::path(TALWND_SOURCE_DIR) / "CMakeLists.txt");
    std::smatch match;
    if (!std::regex_search(lists, match, std::regex(R"(project\(talwnd VERSION ([0-9.]+))"))) return "none";
    return match[1];
}

// The iterator leaves out "." and "..", so an untouched empty directory gives an empty list. The
// path is relative: the answer depends on the current directory at the time of the call.
std::vector<std::string> entriesHere() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(".")) names.push_back(entry.path().filename().string());
    return names;
}

// Started with the standard input and output on a terminal that shows the
// summary (TERM=xterm), as a user types it: what reaches the terminal, and
// the exit status.
struct TerminalResult {
    // Stays -1 when the program was ended by a signal, so that no such run passes for an exit
    // status.
    int exitStatus = -1;
    std::string output;
};

TerminalResult runOnTerminal(const std::vector<std::string>& arguments) {
    PseudoTerminal pty(25, 80);
    std::vector<std::string> words{TALWND_BINARY};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    char* envp[] = {const_cast<char*>("TERM=xterm"), nullptr};
    const pid_t child = fork();
    if (child == 0) {
        dup2(pty.program, 0);
        dup2(pty.program, 1);
        execve(TALWND_BINARY, argv.data(), envp);
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    TerminalResult result;
    result.output = drain(pty.user);
    if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
    return result;
}

// Runs `check` for `arguments` without CMDLINE and with it set, which is
// never read for options, with the case's name and environment.
template <typename Check>
void forEachCmdline(const std::vector<std::string>& arguments, Check check) {
    for (const char* cmdline : {static_cast<const char*>(nullptr), "CMDLINE=talwnd /H /A"}) {
        std::string name;
        for (const std::string& argument : arguments) name += argument + " ";
        if (cmdline) name += "with CMDLINE";
        std::vector<std::string> environment;
        if (cmdline) environment.emplace_back(cmdline);
        check(name, environment);
    }
}

TEST(HelpAndVersion, AnsweredWithoutARunAndWithoutTouchingAnything) {
    ScratchDirectory scratch;
    const struct {
        std::vector<std::string> arguments;
        const char* shape;  // what the whole output must match
    } cases[] = {
        {{"--help"}, "Usage: talwnd [^]*"},
        {{"-h"}, "Usage: talwnd [^]*"},
        {{"--version"}, "talwnd [0-9.]+\nCopyright [^]*"},
        {{"--help", "/H"}, "Usage: talwnd [^]*"},
        {{"--json", "-h", "--json"}, "Usage: talwnd [^]*"},
        {{"--version", "--help"}, "Usage: talwnd [^]*"},
        {{"-f", "--version", "--", "/A"}, "talwnd [0-9.]+\nCopyright [^]*"},
    };
    for (const auto& c : cases) {
        forEachCmdline(c.arguments, [&](const std::string& name, const std::vector<std::string>& environment) {
            const RunResult result = runTalwnd({.environment = environment, .arguments = c.arguments});
            EXPECT_EQ(result.exitStatus, 0) << name;
            EXPECT_TRUE(std::regex_match(result.output, std::regex(c.shape))) << name << ": " << result.output;
            EXPECT_TRUE(entriesHere().empty()) << name << ": no file touched";
            const TerminalResult onTerminal = runOnTerminal(c.arguments);
            EXPECT_EQ(onTerminal.exitStatus, 0) << name;
            EXPECT_EQ(onTerminal.output.find('\x1b'), std::string::npos) << name << ": the screen is left alone";
        });
    }
}

// The version first, then LICENSE's copyright line, which the package's
// copyright file gives in its own form, and the licence.
TEST(HelpAndVersion, VersionGivesTheCopyrightOfLicenseAndTheLicence) {
    ScratchDirectory scratch;
    const std::string license = readFile(fs::path(TALWND_SOURCE_DIR) / "LICENSE");
    std::smatch copyright;
    ASSERT_TRUE(std::regex_search(license, copyright, std::regex("\nCopyright \\(C\\) ([^\n]+)\n")));
    const std::string yearsAndHolder = copyright[1];
    EXPECT_NE(readFile(fs::path(TALWND_SOURCE_DIR) / "packaging" / "copyright").find("\nCopyright: " + yearsAndHolder + "\n"),
              std::string::npos)
        << yearsAndHolder;
    EXPECT_EQ(license.substr(0, license.find('\n')), "MIT License");
    EXPECT_EQ(runTalwnd({.environment = {}, .arguments = {"--version"}}).output,
              "talwnd " + projectVersion() + "\n" + "Copyright (C) " + yearsAndHolder + "\n" +
                  "License MIT: the MIT License <https://opensource.org/licenses/MIT>.\n"
                  "This is free software: you are free to change and redistribute it.\n"
                  "There is NO WARRANTY, to the extent permitted by law.\n");
}

// One line on standard error that names the argument and points to --help,
// status 2, and no run: nothing on the output, no report file, with and
// without CMDLINE, which is never read for options. The argument is quoted
// as the shell reads it back, so that the line stays one line and a
// terminal acts on none of its bytes, and cut where the line would not
// fit.
TEST(UsageErrors, OneLineAndNoRun) {
    ScratchDirectory scratch;
    writeFile("bimodem.log", sampleLog());
    const struct {
        std::vector<std::string> arguments;
        std::string line;
    } cases[] = {
        {{"--a\nb"}, "talwnd: unknown option: '--a'$'\\n''b'; see 'talwnd --help'\n"},
        {{"--a\tb"}, "talwnd: unknown option: '--a'$'\\t''b'; see 'talwnd --help'\n"},
        {{"--\x1b[2J"}, "talwnd: unknown option: '--'$'\\033''[2J'; see 'talwnd --help'\n"},
        {{"--\x7f"}, "talwnd: unknown option: '--'$'\\177'; see 'talwnd --help'\n"},
        {{"--\xff"}, "talwnd: unknown option: '--'$'\\377'; see 'talwnd --help'\n"},
        {{"--\xc3\xa9"}, "talwnd: unknown option: '--\xc3\xa9'; see 'talwnd --help'\n"},
        {{"--a'b"}, "talwnd: unknown option: '--a'\\''b'; see 'talwnd --help'\n"},
        {{"--" + std::string(300, 'x')},
         "talwnd: unknown option: '--" + std::string(203, 'x') + "'...; see 'talwnd --help'\n"},
        {{"--bogus"}, "talwnd: unknown option: '--bogus'; see 'talwnd --help'\n"},
        {{"-x", "/H"}, "talwnd: unknown option: '-x'; see 'talwnd --help'\n"},
        {{"--HELP"}, "talwnd: unknown option: '--HELP'; see 'talwnd --help'\n"},
        {{"--help", "--bogus"}, "talwnd: unknown option: '--bogus'; see 'talwnd --help'\n"},
        {{"--help="}, "talwnd: options take no value: '--help='; see 'talwnd --help'\n"},
        {{"--follow=x", "/H"}, "talwnd: options take no value: '--follow=x'; see 'talwnd --help'\n"},
        {{"/H", "--follow"}, "talwnd: options go before the other arguments: '--follow'; see 'talwnd --help'\n"},
        {{"/A", "--help"}, "talwnd: options go before the other arguments: '--help'; see 'talwnd --help'\n"},
    };
    for (const auto& c : cases) {
        forEachCmdline(c.arguments, [&](const std::string& name, const std::vector<std::string>& environment) {
            const RunResult result =
                runTalwnd({.environment = environment, .arguments = c.arguments, .captureStandardError = true});
            EXPECT_EQ(result.exitStatus, 2) << name;
            EXPECT_EQ(result.standardError, c.line) << name;
            EXPECT_EQ(result.output, "") << name;
            EXPECT_EQ(entriesHere(), std::vector<std::string>{"bimodem.log"}) << name << ": no report file";
            const TerminalResult onTerminal = runOnTerminal(c.arguments);
            EXPECT_EQ(onTerminal.exitStatus, 2) << name;
            EXPECT_EQ(onTerminal.output, "") << name << ": the screen is left alone";
        });
    }
}

// Every option of the table in the synopsis, on the line of a run or of an
// answer without one, and in the list with its names and its usage lines.
TEST(HelpAndVersion, UsageCoversFilesSwitchesCmdlineExitStatusTheManualAndEachOption) {
    ScratchDirectory scratch;
    const std::string usage = runTalwnd({.environment = {}, .arguments = {"--help"}}).output;
    for (const char* topic : {"bimodem.log", "talwnd.his", "talwnd.ans", "/H", "/A", "CMDLINE", "Exit status",
                              "man talwnd"})
        EXPECT_NE(usage.find(topic), std::string::npos) << topic;
    const std::size_t secondLine = usage.find('\n') + 1;
    const std::string runLine = usage.substr(0, secondLine);
    const std::string answerLine = usage.substr(secondLine, usage.find('\n', secondLine) + 1 - secondLine);
    for (const ProgramOption& option : programOptions) {
        std::string names(option.name);
        if (option.value) names += "=" + std::string(option.valueName);
        const std::string& synopsisLine = option.withoutRun ? answerLine : runLine;
        const auto inSynopsis = [&](const std::string& name) {
            const std::string quoted = std::regex_replace(name, std::regex(R"([\[\]|.=])"), R"(\$&)");
            return std::regex_search(synopsisLine, std::regex(R"([\[ ])" + quoted + R"([\] \n])"));
        };
        EXPECT_TRUE(inSynopsis(names)) << names << " in " << synopsisLine;
        if (!option.shortName.empty()) {
            EXPECT_TRUE(inSynopsis(std::string(option.shortName))) << option.shortName << " in " << synopsisLine;
            names += ", " + std::string(option.shortName);
        }
        const std::size_t entry = usage.find("\n  " + names + " ");
        ASSERT_NE(entry, std::string::npos) << names;
        std::string listed = usage.substr(entry + 3 + names.size());
        std::string lines(option.usage);
        for (std::size_t end; (end = lines.find('\n')) != std::string::npos; lines.erase(0, end + 1)) {
            listed.erase(0, listed.find_first_not_of(' '));
            EXPECT_TRUE(listed.starts_with(lines.substr(0, end + 1))) << names << ": " << lines.substr(0, end);
            listed.erase(0, listed.find('\n') + 1);
        }
    }
    std::size_t start = 0;
    for (std::size_t end; (end = usage.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(end - start, 79u) << usage.substr(start, end - start);
}

struct ArgumentCase {
    const char* name;
    // No value leaves CMDLINE unset, while "" sets it to the empty text; the two lead to different
    // reports.
    std::optional<std::string> cmdline;
    std::vector<std::string> arguments;
    bool history;
    bool ansi;
};

// The instantiated cases run as the suite CommandLines/Arguments, apart from the plain test of
// Arguments below, which does not use this fixture.
class Arguments : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(Arguments, ChooseTheReportsOnlyWithoutCmdline) {
    ScratchDirectory scratch;
    writeFile("bimodem.log", sampleLog());
    std::vector<std::string> environment;
    if (GetParam().cmdline) environment.push_back("CMDLINE=" + *GetParam().cmdline);
    const RunResult result = runTalwnd({.environment = environment, .arguments = GetParam().arguments});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(fs::exists("talwnd.his"), GetParam().history);
    EXPECT_EQ(fs::exists("talwnd.ans"), GetParam().ansi);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, Arguments,
    ::testing::Values(ArgumentCase{"HistoryAndAnsi", std::nullopt, {"/H", "/A"}, true, true},
                      ArgumentCase{"BothInOneArgument", std::nullopt, {"/a/h"}, true, true},
                      ArgumentCase{"AnsiOnly", std::nullopt, {"/A"}, false, true},
                      ArgumentCase{"SwitchNotAtTheEnd", std::nullopt, {"/H", "x"}, false, false},
                      ArgumentCase{"AfterTheEndOfOptions", std::nullopt, {"--", "/H"}, true, false},
                      ArgumentCase{"AfterAnOption", std::nullopt, {"--json", "/A"}, false, true},
                      ArgumentCase{"TheSameOutputTwice", std::nullopt, {"--json", "--json", "/A"}, false, true},
                      ArgumentCase{"OptionsWithCmdline", "talwnd /A", {"--json", "--", "/H"}, false, true},
                      ArgumentCase{"CmdlineNotReadForOptions", "talwnd --help /H", {}, true, false},
                      ArgumentCase{"CmdlineWithAnUnknownOption", "talwnd --bogus /A", {}, false, true},
                      ArgumentCase{"CmdlineWithoutSwitches", "talwnd", {"/H", "/A"}, false, false},
                      ArgumentCase{"CmdlineEmpty", "", {"/H", "/A"}, false, false},
                      ArgumentCase{"CmdlineAnsi", "talwnd /A", {"/H"}, false, true}),
    [](const ::testing::TestParamInfo<ArgumentCase>& c) { return std::string(c.param.name); });

// The name the program was started under is not read: "/a" would be an
// ANSI switch, and a missing name changes nothing.
TEST(Arguments, TheProgramsOwnNameIsNotRead) {
    ScratchDirectory scratch;
    writeFile("bimodem.log", sampleLog());
    // Here "/a" takes the place of the program's name and "/H" is the only argument. Were the
    // first word read as well, talwnd.ans would appear beside talwnd.his.
    EXPECT_EQ(runTalwnd({.environment = {}, .argv = std::vector<std::string>{"/a", "/H"}}).exitStatus, 0);
    EXPECT_TRUE(fs::exists("talwnd.his"));
    EXPECT_FALSE(fs::exists("talwnd.ans"));
    // Removed so that the checks after the second run cannot find the first run's file.
    fs::remove("talwnd.his");
    EXPECT_EQ(runTalwnd({.environment = {}, .argv = std::vector<std::string>{}}).exitStatus, 0);
    EXPECT_FALSE(fs::exists("talwnd.his"));
    EXPECT_FALSE(fs::exists("talwnd.ans"));
}

}  // namespace
}  // namespace talwnd::testing
