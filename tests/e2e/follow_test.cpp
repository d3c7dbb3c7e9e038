// The program following a log as it grows: on a terminal (tmux) and
// redirected to a file, the log appended to in steps, rotated and
// truncated, and the follow ended by SIGINT, SIGTERM or "q". Whenever the
// follow has caught up, what it shows is a normal run's over the complete
// lines so far; when it ends, its final screen or stream since the last
// start-over and both report files are a normal run's over the log as it
// then is.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/generated_logs.h"
#include "support/run_talwnd.h"
#include "support/scratch_directory.h"
#include "support/shell_command.h"
#include "support/summary_layout.h"
#include "support/tmux_server.h"

namespace talwnd::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool tmuxAvailable() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

std::string sampleLog() { return readFile(fs::path(TALWND_SOURCE_DIR) / "examples" / "bimodem.log"); }

const std::string upload = "14:09:25 1 S   975756    10:49 1501.6 ARCHIVE.ZIP\r\n";
const std::string download = "14:04:57 1 R  1156422    12:26 1549.2 UTILS.ARC\r\n";
const std::string aborted = "14:23:41 0 R  Aborted: carrier lost        QMODEM45.ZIP\r\n";
const std::string smallUpload = "14:10:48 1 S    15691     0:59 1598.4 NODELIST.A45\r\n";

void append(const std::string& bytes) {
    std::ofstream log("bimodem.log", std::ios::binary | std::ios::app);
    log << bytes;
}

// The bytes up to the last line end: what a follow has counted once it has
// caught up (the logs here end their lines with CR LF).
std::string completeLines(const std::string& log) {
    const std::size_t end = log.rfind('\r');
    return end == std::string::npos ? "" : log.substr(0, end + 1);
}

// What a normal run over the bytes leaves: its stream, when redirected, and
// the report files that `switches` ask for; in a directory of its own.
struct NormalRun {
    std::string stream;
    std::string history;
    std::string ansi;
};

NormalRun normalRun(const std::string& log, const std::vector<std::string>& switches = {}) {
    ScratchDirectory scratch;
    writeFile("bimodem.log", log);
    RunOptions options;
    options.arguments = switches;
    NormalRun run{runTalwnd(options).output, "", ""};
    if (fs::exists("talwnd.his")) run.history = readFile("talwnd.his");
    if (fs::exists("talwnd.ans")) run.ansi = readFile("talwnd.ans");
    return run;
}

// A normal run's screen over the bytes on a terminal (tmux 80 x 25), as
// capture-pane shows it with its colours, and where its cursor is.
struct NormalScreen {
    std::string capture;
    std::string cursor;
};

std::string cursorOf(const TmuxServer& server) {
    return server.tmux("display -p '#{cursor_x},#{cursor_y},#{cursor_flag}'");
}

NormalScreen normalScreen(const std::string& log) {
    ScratchDirectory scratch;
    writeFile("bimodem.log", log);
    TmuxServer server(scratch.path, 80, 25,
                      "cd " + shellQuoted(scratch.path.string()) + " && env -u CMDLINE " + TALWND_BINARY +
                          "; echo $? > rc; exec sleep 100000");
    EXPECT_TRUE(server.started);
    EXPECT_TRUE(eventually([] { return fs::exists("rc") && fs::file_size("rc") > 0; }));
    return {server.tmux("capture-pane -p -e"), cursorOf(server)};
}

// talwnd following the log in the current directory, started with
// `arguments`, its standard input from /dev/null, its standard output to
// the file "stream" (or to `outputFd`) and its standard error to "note",
// with SIGINT and SIGTERM at their default handling.
struct RedirectedFollow {
    pid_t pid = -1;

    explicit RedirectedFollow(std::vector<std::string> arguments, int outputFd = -1) {
        arguments.insert(arguments.begin(), {TALWND_BINARY, "--follow"});
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        char* envp[] = {nullptr};
        pid = fork();
        if (pid == 0) {
            signal(SIGINT, SIG_DFL);
            signal(SIGTERM, SIG_DFL);
            dup2(open("/dev/null", O_RDONLY), 0);
            dup2(outputFd >= 0 ? outputFd : open("stream", O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
            dup2(open("note", O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
            execve(TALWND_BINARY, argv.data(), envp);
            _exit(127);
        }
    }
    // Ends the follow with the signal; its exit status, or 128 plus the
    // signal that ended it.
    int endWith(int signal) {
        kill(pid, signal);
        return ended();
    }
    int ended() {
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    ~RedirectedFollow() {
        if (pid > 0) endWith(SIGKILL);
    }
};

// Whether the stream holds these bytes now; the follow writes its stream out
// before it waits, so once it has caught up the stream stays so.
bool streamIs(const std::string& expected) {
    return fs::exists("stream") && fs::file_size("stream") == expected.size() && readFile("stream") == expected;
}

// The notes of a rotation followed by a truncation, in that order.
const std::string rotationThenTruncationNotes =
    "talwnd: bimodem.log was replaced by a new file; the summary started over from its start\n"
    "talwnd: bimodem.log became shorter than what was read; the summary started over from its start\n";

// Redirected, the stream since the follow started, or since its last
// start-over, is a normal run's over the complete lines whenever it has
// caught up, and over the whole log when it ends: a line cut off counts
// then. A rotation and a truncation each start it over with the frame and
// a note on standard error.
TEST(RedirectedFollow, EndedBySigintTheStreamIsANormalRunsSinceTheLastStartOver) {
    ScratchDirectory scratch;
    std::string log = sampleLog();
    writeFile("bimodem.log", log);
    const std::string dateBefore = todaysDate();
    RedirectedFollow follow({"/H", "/A"});
    const std::string first = normalRun(log).stream;
    ASSERT_TRUE(eventually([&] { return streamIs(first); }, 60s)) << "the first read";

    for (const std::string& step : {upload, aborted + download, std::string("14:10:48 1 S    156"),
                                    std::string("91     0:59 1598.4 NODELIST.A45\r\n") + aborted}) {
        log += step;
        append(step);
        const std::string expected = normalRun(completeLines(log)).stream;
        ASSERT_TRUE(eventually([&] { return streamIs(expected); }, 60s)) << "after " << log.size() << " bytes";
    }

    // Rotated: the old log renamed and a new one under its name.
    std::string before = readFile("stream");
    fs::rename("bimodem.log", "bimodem.log.1");
    log = download + upload;
    writeFile("bimodem.log", log);
    const std::string rotated = before + normalRun(log).stream;
    ASSERT_TRUE(eventually([&] { return streamIs(rotated); }, 60s)) << "the rotation";

    // Truncated: the log written anew, shorter than what was read.
    before = readFile("stream");
    log = smallUpload;
    writeFile("bimodem.log", log);
    const std::string truncated = before + normalRun(log).stream;
    ASSERT_TRUE(eventually([&] { return streamIs(truncated); }, 60s)) << "the truncation";

    log += upload + "14:04:57 1 R  1156422    12:26 15";
    append(upload + "14:04:57 1 R  1156422    12:26 15");
    const std::string grown = before + normalRun(completeLines(log)).stream;
    ASSERT_TRUE(eventually([&] { return streamIs(grown); }, 60s));
    EXPECT_EQ(follow.endWith(SIGINT), 0);
    if (todaysDate() != dateBefore) GTEST_SKIP() << "the date changed during the test";

    const NormalRun normal = normalRun(log, {"/H", "/A"});
    EXPECT_EQ(readFile("stream"), before + normal.stream) << "the line cut off counts at the end";
    EXPECT_EQ(readFile("talwnd.his"), normal.history);
    EXPECT_EQ(readFile("talwnd.ans"), normal.ansi);
    EXPECT_EQ(readFile("note"), rotationThenTruncationNotes);
}

// SIGTERM ends a follow as SIGINT does; one ignored when the run started
// stays ignored, and a FIFO is read to its writer's end, which ends the run.
TEST(RedirectedFollow, SigtermEndsItAndAFifoEndsWithItsWriter) {
    ScratchDirectory scratch;
    writeFile("bimodem.log", upload);
    {
        RedirectedFollow follow({});
        const std::string expected = normalRun(upload).stream;
        ASSERT_TRUE(eventually([&] { return streamIs(expected); }, 60s));
        EXPECT_EQ(follow.endWith(SIGTERM), 0);
    }
    EXPECT_EQ(readFile("stream"), normalRun(upload).stream);

    fs::remove("bimodem.log");
    ASSERT_EQ(mkfifo("bimodem.log", 0644), 0);
    RedirectedFollow follow({});
    const int writer = open("bimodem.log", O_WRONLY | O_CLOEXEC);  // waits for the follow to open it
    ASSERT_GE(writer, 0);
    ASSERT_EQ(write(writer, upload.data(), upload.size()), static_cast<ssize_t>(upload.size()));
    const std::string expected = normalRun(upload).stream;
    ASSERT_TRUE(eventually([&] { return streamIs(expected); }, 60s));
    ASSERT_EQ(write(writer, download.data(), 10), 10);
    close(writer);
    int status = 0;
    waitpid(follow.pid, &status, 0);
    follow.pid = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the writer's end ends the run";
    EXPECT_EQ(readFile("stream"), normalRun(upload + download.substr(0, 10)).stream);
}

// A reader of the stream that goes away ends the follow, as a normal run's
// end over the log as it then is, report files and all; while the log stays
// quiet too.
TEST(RedirectedFollow, EndsWhenTheReaderOfItsPipeGoesAway) {
    for (const std::string& appended : {download, std::string()}) {
        ScratchDirectory scratch;
        writeFile("bimodem.log", upload);
        int ends[2];
        ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);  // the follow holds its writing end alone
        RedirectedFollow follow({"/H"}, ends[1]);
        close(ends[1]);
        const std::string first = normalRun(upload).stream;
        std::string read;
        char bytes[4096];
        for (ssize_t got; read.size() < first.size() && (got = ::read(ends[0], bytes, sizeof bytes)) > 0;)
            read.append(bytes, static_cast<std::size_t>(got));
        EXPECT_EQ(read, first);
        append(appended);
        close(ends[0]);
        ASSERT_TRUE(eventually([] { return fs::exists("talwnd.his"); }, 60s)) << appended.size() << " bytes appended";
        EXPECT_EQ(follow.ended(), 0);
        EXPECT_EQ(readFile("talwnd.his"), normalRun(upload + appended, {"/H"}).history);
    }
}

// A normal run's JSON object over the bytes (--json), with `switches`.
std::string jsonRun(const std::string& log, std::vector<std::string> switches = {}) {
    switches.insert(switches.begin(), "--json");
    return normalRun(log, switches).stream;
}

bool pythonAvailable() { return std::system("command -v python3 >/dev/null 2>&1") == 0; }

// With --json, JSON Lines: one object after the first read, one more each
// time new lines have been counted and the follow waits, one after a
// start-over with the totals from zero, and a final one after the report
// files; each is a --json run's object over the lines counted then, and
// each parses.
TEST(RedirectedFollow, AsJsonLinesAnObjectEachTimeItHasCaughtUp) {
    if (!pythonAvailable()) GTEST_SKIP() << "python3 is not installed";
    ScratchDirectory scratch;
    std::string log = sampleLog();
    writeFile("bimodem.log", log);
    RedirectedFollow follow({"--json", "/H"});
    std::string expected = jsonRun(log);
    ASSERT_TRUE(eventually([&] { return streamIs(expected); }, 60s)) << "the first read";
    log += upload + "14:04:57 1 R  1156422    12:26 15";
    append(upload + "14:04:57 1 R  1156422    12:26 15");
    expected += jsonRun(completeLines(log));
    ASSERT_TRUE(eventually([&] { return streamIs(expected); }, 60s)) << "an append";
    fs::rename("bimodem.log", "bimodem.log.1");
    log = download + aborted;
    writeFile("bimodem.log", log);
    expected += jsonRun("") + jsonRun(log);
    ASSERT_TRUE(eventually([&] { return streamIs(expected); }, 60s)) << "the rotation";
    const std::string dateBefore = todaysDate();
    EXPECT_EQ(follow.endWith(SIGINT), 0);
    if (todaysDate() != dateBefore) GTEST_SKIP() << "the date changed during the test";
    expected += jsonRun(log);
    EXPECT_EQ(readFile("stream"), expected);
    EXPECT_EQ(readFile("talwnd.his"), normalRun(log, {"/H"}).history);
    const std::string stream = readFile("stream");
    int objects = 0;
    for (std::size_t start = 0, end; (end = stream.find('\n', start)) != std::string::npos; start = end + 1) {
        writeFile("object.json", stream.substr(start, end - start));
        EXPECT_EQ(std::system("python3 -m json.tool object.json >/dev/null 2>&1"), 0) << "object " << objects;
        ++objects;
    }
    EXPECT_EQ(objects, 5);
}

// A log above every size from which a run takes helper threads: the scan's
// workers read it to its end, the line cut off there waits, and the follow
// goes on from where they stopped.
TEST(RedirectedFollow, ReadsOnFromWhereTheThreadedFirstReadStopped) {
    ScratchDirectory scratch;
    std::string log = mixedLog(std::size_t{9} << 20);
    const std::size_t cut = 19;  // in the byte field
    log += download.substr(0, cut);
    writeFile("bimodem.log", log);
    RedirectedFollow follow({"/H"});
    const std::string first = normalRun(completeLines(log)).stream;
    ASSERT_TRUE(eventually([&] { return streamIs(first); }, 120s)) << "the first read";
    const std::string rest = download.substr(cut) + aborted + upload;
    log += rest;
    append(rest);
    const NormalRun normal = normalRun(log, {"/H"});
    ASSERT_TRUE(eventually([&] { return streamIs(normal.stream); }, 60s)) << "the line cut off, completed";
    const std::string dateBefore = todaysDate();
    EXPECT_EQ(follow.endWith(SIGINT), 0);
    if (todaysDate() != dateBefore) GTEST_SKIP() << "the date changed during the test";
    EXPECT_EQ(readFile("talwnd.his"), normal.history);
}

// A tmux pane running `talwnd --follow` with `arguments` in the scratch
// directory, its standard error to "note"; its shell records talwnd's
// process id in "pid" and its exit status in "rc", then stays idle.
struct FollowPane {
    FollowPane(const fs::path& directory, const std::string& arguments)
        : server(directory, 80, 25,
                 "trap : INT; cd " + shellQuoted(directory.string()) + " && sh -c " +
                     shellQuoted("echo $$ > pid; exec env -u CMDLINE " + std::string(TALWND_BINARY) +
                                 " --follow " + arguments + " 2>note") +
                     "; echo $? > rc; exec sleep 100000") {}

    std::string capture() const { return server.tmux("capture-pane -p -e"); }
    pid_t pid() const { return static_cast<pid_t>(std::stol(readFile("pid"))); }

    TmuxServer server;
};

bool finished() { return fs::exists("rc") && fs::file_size("rc") > 0; }

// On a terminal: after each step the screen comes to be a normal run's
// over the complete lines; after a rotation and a truncation the summary
// starts over, and the notes wait for its end; SIGINT ends the follow with
// the final screen, the cursor and both report files of a normal run.
TEST(FollowOnATerminal, ShowsANormalRunsScreenAfterEachStepAndAtTheEnd) {
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    ScratchDirectory scratch;
    const std::string dateBefore = todaysDate();
    std::string log = sampleLog();
    writeFile("bimodem.log", log);
    FollowPane pane(scratch.path, "/H /A");
    ASSERT_TRUE(pane.server.started);
    const auto showsNormalScreen = [&](const std::string& bytes, const char* step) {
        const std::string expected = normalScreen(bytes).capture;
        EXPECT_TRUE(eventually([&] { return pane.capture() == expected; }, 60s))
            << step << "\n" << pane.capture() << "\nexpected\n" << expected;
    };
    showsNormalScreen(log, "the first read");
    for (const std::string& step : {upload + aborted, download, std::string("14:10:48 1 S    15691     0:59 15"),
                                    std::string("98.4 NODELIST.A45\r\n") + aborted + aborted}) {
        log += step;
        append(step);
        showsNormalScreen(completeLines(log), "an append");
    }
    fs::rename("bimodem.log", "bimodem.log.1");
    log = download + download + aborted;
    writeFile("bimodem.log", log);
    showsNormalScreen(log, "the rotation");
    log = upload;
    writeFile("bimodem.log", log);
    showsNormalScreen(log, "the truncation");
    log += smallUpload + "14:04:57 1 R  1156422    12:26 1549.2 UTIL";
    append(smallUpload + "14:04:57 1 R  1156422    12:26 1549.2 UTIL");
    showsNormalScreen(completeLines(log), "an append after the truncation");
    EXPECT_FALSE(finished()) << "the follow goes on";

    ASSERT_EQ(kill(pane.pid(), SIGINT), 0);
    ASSERT_TRUE(eventually(finished));
    EXPECT_EQ(readFile("rc"), "0\n");
    if (todaysDate() != dateBefore) GTEST_SKIP() << "the date changed during the test";
    const NormalScreen normal = normalScreen(log);
    EXPECT_EQ(pane.capture(), normal.capture) << "the line cut off counts at the end";
    EXPECT_EQ(cursorOf(pane.server), normal.cursor);
    const NormalRun files = normalRun(log, {"/H", "/A"});
    EXPECT_EQ(readFile("talwnd.his"), files.history);
    EXPECT_EQ(readFile("talwnd.ans"), files.ansi);
    EXPECT_EQ(readFile("note"), rotationThenTruncationNotes);
}

// "q" typed on the terminal ends the follow as SIGINT does, and the
// terminal's modes are given back.
TEST(FollowOnATerminal, QEndsItAndGivesTheTerminalBack) {
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    ScratchDirectory scratch;
    writeFile("bimodem.log", upload);
    FollowPane pane(scratch.path, "");
    ASSERT_TRUE(pane.server.started);
    const NormalScreen normal = normalScreen(upload);
    ASSERT_TRUE(eventually([&] { return pane.capture() == normal.capture; }, 60s));
    // Another key goes by: the follow reads on after it.
    pane.server.tmux("send-keys x");
    append(download);
    const NormalScreen grown = normalScreen(upload + download);
    ASSERT_TRUE(eventually([&] { return pane.capture() == grown.capture; }, 60s));
    int presses = 0;
    ASSERT_TRUE(eventually([&] {
        if (presses++ % 100 == 0) pane.server.tmux("send-keys q");
        return finished();
    }));
    EXPECT_EQ(readFile("rc"), "0\n");
    EXPECT_EQ(pane.capture(), grown.capture);
    EXPECT_EQ(cursorOf(pane.server), grown.cursor);
    const std::string modes = commandOutput("stty -a -F " + pane.server.tty());
    EXPECT_NE(modes.find(" echo "), std::string::npos) << modes;
    EXPECT_NE(modes.find(" icanon "), std::string::npos) << modes;
}

// A line appended that fails the run (a byte count beyond 32 bits) ends
// the follow with the failure report; SIGTERM ends its key wait, as it
// ends a normal run's.
TEST(FollowOnATerminal, SigtermEndsTheFailureReportsKeyWait) {
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    ScratchDirectory scratch;
    writeFile("bimodem.log", upload);
    FollowPane pane(scratch.path, "");
    ASSERT_TRUE(pane.server.started);
    const NormalScreen normal = normalScreen(upload);
    ASSERT_TRUE(eventually([&] { return pane.capture() == normal.capture; }, 60s));
    append("14:04:57 1 R     1E10    12:26 1549.2 A\r\n");
    ASSERT_TRUE(eventually([&] { return pane.capture().find("Hit any key") != std::string::npos; }, 60s));
    ASSERT_EQ(kill(pane.pid(), SIGTERM), 0);
    // Where SIGTERM went by, a key ends the run instead; the keys pressed
    // before the wait are discarded, so it is pressed until then.
    int presses = 0;
    ASSERT_TRUE(eventually([&] {
        if (presses++ % 100 == 0) pane.server.tmux("send-keys x");
        return finished();
    }));
    EXPECT_EQ(readFile("rc"), std::to_string(128 + SIGTERM) + "\n");
}

}  // namespace
}  // namespace talwnd::testing
