// The report files a run appends to, chosen by CMDLINE: the history block
// with the sample log's totals, which switches write which file, appending
// to what is there, and the failures of a history file that cannot be
// written. Then the faults a report file must withstand: planted links and
// files that are not regular, a kill while a block is written, a full disk
// or a file size limit, other writers with and without locks, and file
// systems without locks.

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/run_talwnd.h"
#include "support/scratch_directory.h"
#include "support/shimmed_run.h"
#include "support/small_file_system.h"
#include "support/summary_layout.h"

namespace talwnd::testing {
namespace {

namespace fs = std::filesystem;

std::string sampleLog() { return readFile(fs::path(TALWND_SOURCE_DIR) / "examples" / "bimodem.log"); }

std::string sampleBlock(const std::string& date) { return crlfLines(historyRows(date, sampleLogFigures)); }

// The history file holds `count` sample blocks dated at either end of the run.
void expectSampleBlocks(const std::string& before, const std::string& after, int count) {
    std::string withBefore;
    std::string withAfter;
    for (int i = 0; i < count; ++i) {
        withBefore += sampleBlock(before);
        withAfter += sampleBlock(after);
    }
    const std::string history = readFile("talwnd.his");
    if (history != withAfter) {
        EXPECT_EQ(history, withBefore);
    }
}

std::string failureLine(const std::string& text) { return "\r\n" + text + " in module TALWND10 at address "; }

bool contains(const std::string& haystack, const std::string& needle) {
    return haystack.find(needle) != std::string::npos;
}

TEST(HistoryFileRun, OneBlockWithTheSampleLogTotals) {
    ScratchDirectory scratch;
    writeFile("bimodem.log", sampleLog());
    const std::string before = todaysDate();
    const RunResult result = runTalwnd({.environment = {"CMDLINE=talwnd /H"}});
    const std::string after = todaysDate();
    EXPECT_EQ(result.exitStatus, 0);
    expectSampleBlocks(before, after, 1);
    EXPECT_FALSE(fs::exists("talwnd.ans"));
}

TEST(HistoryFileRun, TwoRunsAppendTwoIdenticalBlocks) {
    ScratchDirectory scratch;
    writeFile("bimodem.log", sampleLog());
    const std::string before = todaysDate();
    runTalwnd({.environment = {"CMDLINE=talwnd /H"}});
    runTalwnd({.environment = {"CMDLINE=talwnd /h"}});
    const std::string after = todaysDate();
    expectSampleBlocks(before, after, 2);
}

struct SwitchCase {
    const char* name;
    std::optional<std::string> cmdline;
    bool history;
    bool ansi;
};

class ReportSwitches : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(ReportSwitches, WriteExactlyTheChosenFiles) {
    ScratchDirectory scratch;
    writeFile("bimodem.log", sampleLog());
    std::vector<std::string> environment;
    if (GetParam().cmdline) environment.push_back("CMDLINE=" + *GetParam().cmdline);
    const RunResult result = runTalwnd({.environment = environment});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(fs::exists("talwnd.his"), GetParam().history);
    EXPECT_EQ(fs::exists("talwnd.ans"), GetParam().ansi);
    if (GetParam().history) {
        EXPECT_EQ(readFile("talwnd.his").size(), sampleBlock(todaysDate()).size());
    }
    if (GetParam().ansi) {
        const std::string ansi = readFile("talwnd.ans");
        EXPECT_EQ(ansi.rfind("\x1b[40m\x1b[2J", 0), 0u);
        EXPECT_TRUE(contains(ansi, "  3607260")) << "upload bytes";
        EXPECT_TRUE(contains(ansi, " 1582.9")) << "download average";
        EXPECT_TRUE(contains(ansi, "    33:26")) << "download time";
    }
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, ReportSwitches,
    ::testing::Values(SwitchCase{"HistoryAndAnsiInLowerCase", "talwnd /h /a", true, true},
                      SwitchCase{"WordBreaksTheSwitchRun", "talwnd /h data /a", false, true},
                      SwitchCase{"AnsiOnly", "talwnd /A", false, true},
                      SwitchCase{"SwitchNotAtTheEnd", "talwnd /H data", false, false},
                      SwitchCase{"NoSwitches", "talwnd", false, false},
                      SwitchCase{"NoCmdline", std::nullopt, false, false}),
    [](const ::testing::TestParamInfo<SwitchCase>& switches) { return std::string(switches.param.name); });

// A file size limit that leaves room for part of the block: the part is
// taken back, whether it went to the end or over an end mark.
TEST(HistoryFileRun, FileSizeLimitIsDiskFullAndLeavesTheFileAsItWas) {
    const struct {
        const char* name;
        std::optional<std::string> before;
    } cases[] = {
        {"appended at the end", std::string(700, 'h') + "\r\n"},
        {"over an end mark", std::string(700, 'h') + "\x1A" + std::string(100, 'z')},
        {"missing file", std::nullopt},
    };
    for (const auto& c : cases) {
        ScratchDirectory scratch;
        writeFile("bimodem.log", sampleLog());
        if (c.before) writeFile("talwnd.his", *c.before);
        const std::size_t length = c.before ? c.before->size() : 0;
        const RunResult result =
            runShimmedCapturing({.cmdline = "talwnd /A /H", .fileSizeLimit = static_cast<rlim_t>(length + 600)});
        EXPECT_EQ(result.exitStatus, 1) << c.name;
        EXPECT_TRUE(contains(result.output, failureLine("Disk full"))) << c.name << ": " << result.output;
        EXPECT_EQ(readFile("talwnd.his"), c.before.value_or("")) << c.name;
        EXPECT_EQ(fs::exists("talwnd.his"), c.before.has_value()) << c.name << ": no empty file is left";
        EXPECT_FALSE(fs::exists("talwnd.ans")) << "the run ends at the history failure";
    }
}

TEST(HistoryFileRun, ReadOnlyFileIsAnAccessErrorAndStaysUnchanged) {
    ScratchDirectory scratch;
    fs::permissions(scratch.path, fs::perms::all);
    writeFile("bimodem.log", sampleLog());
    writeFile("talwnd.his", "older history\r\n");
    ::chmod("talwnd.his", 0444);
    if (geteuid() != 0 && ::access("talwnd.his", W_OK) == 0) GTEST_SKIP() << "this user writes files of any mode";
    const RunResult result = runTalwnd({.environment = {"CMDLINE=talwnd /H"}, .unprivileged = true});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(contains(result.output, failureLine("Path/File access error"))) << result.output;
    EXPECT_EQ(readFile("talwnd.his"), "older history\r\n");
}

// A child process that holds a write lock on the whole of a file until told
// to let go.
struct LockHolder {
    explicit LockHolder(const char* name) {
        int ready[2];
        int release[2];
        if (pipe(ready) != 0 || pipe(release) != 0) return;
        pid = fork();
        if (pid == 0) {
            close(ready[0]);
            close(release[1]);
            const int fd = open(name, O_RDWR);
            struct flock lock {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            const char state = (fd >= 0 && fcntl(fd, F_SETLK, &lock) == 0) ? 'L' : 'E';
            if (write(ready[1], &state, 1) != 1) _exit(1);
            char ignored;
            while (read(release[0], &ignored, 1) > 0) {
            }
            _exit(0);
        }
        close(ready[1]);
        close(release[0]);
        releaseEnd = release[1];
        char state = 0;
        if (read(ready[0], &state, 1) == 1) locked = state == 'L';
        close(ready[0]);
    }
    ~LockHolder() {
        if (releaseEnd >= 0) close(releaseEnd);
        if (pid > 0) waitpid(pid, nullptr, 0);
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    pid_t pid = -1;
    int releaseEnd = -1;
    bool locked = false;
};

TEST(HistoryFileRun, FileLockedByAnotherProcessIsPermissionDenied) {
    ScratchDirectory scratch;
    writeFile("bimodem.log", sampleLog());
    writeFile("talwnd.his", "older history\r\n");
    LockHolder holder("talwnd.his");
    ASSERT_TRUE(holder.locked);
    const RunResult result = runTalwnd({.environment = {"CMDLINE=talwnd /H"}});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(contains(result.output, failureLine("Permission denied"))) << result.output;
    EXPECT_EQ(readFile("talwnd.his"), "older history\r\n");
}

// Starts the program with standard output to /dev/null, held back until the
// gate is opened, and returns its process id.
pid_t startHeldBack(const int gate[2]) {
    const pid_t child = fork();
    if (child == 0) {
        close(gate[1]);
        char ignored;
        while (read(gate[0], &ignored, 1) > 0) {
        }
        const int quiet = open("/dev/null", O_RDWR);
        dup2(quiet, 0);
        dup2(quiet, 1);
        char* argv[] = {const_cast<char*>(TALWND_BINARY), nullptr};
        char* envp[] = {const_cast<char*>("CMDLINE=talwnd /H"), nullptr};
        execve(TALWND_BINARY, argv, envp);
        _exit(127);
    }
    return child;
}

TEST(HistoryFileRun, TwoRunsAtOnceAppendTwoWholeBlocks) {
    ScratchDirectory scratch;
    writeFile("bimodem.log", sampleLog());
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    const std::string before = todaysDate();
    const pid_t first = startHeldBack(gate);
    const pid_t second = startHeldBack(gate);
    close(gate[0]);
    close(gate[1]);  // both start now
    int status = 0;
    waitpid(first, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    waitpid(second, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string after = todaysDate();
    expectSampleBlocks(before, after, 2);
}

// How many whole sample blocks, dated `before` or `after`, follow `old` in
// the history file; -1 when anything else is there.
int wholeBlocksAfter(const std::string& old, const std::string& before, const std::string& after) {
    const std::string history = readFile("talwnd.his");
    if (history.compare(0, old.size(), old) != 0) return -1;
    int blocks = 0;
    for (std::size_t at = old.size(); at < history.size(); ++blocks) {
        const std::string* block = nullptr;
        for (const std::string* candidate : {&before, &after})
            if (history.compare(at, candidate->size(), *candidate) == 0) block = candidate;
        if (block == nullptr) return -1;
        at += block->size();
    }
    return blocks;
}

struct RefusedCase {
    const char* name;
    std::function<void()> plant;  // puts something other than a writable regular file at talwnd.his
};

void PrintTo(const RefusedCase& refused, std::ostream* out) { *out << refused.name; }

class RefusedReportFile : public ::testing::TestWithParam<RefusedCase> {};

// Refused before anything is written or created, and without waiting on a
// FIFO or a device.
TEST_P(RefusedReportFile, IsAPathFileAccessErrorAndNothingIsWritten) {
    ScratchDirectory scratch;
    writeFile("bimodem.log", sampleLog());
    GetParam().plant();
    const auto entries = [] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(".")) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> before = entries();
    const RunResult result = runShimmedCapturing({.cmdline = "talwnd /H"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(contains(result.output, failureLine("Path/File access error") + "0004:0010")) << result.output;
    EXPECT_EQ(entries(), before) << "nothing created";
    if (fs::is_regular_file(fs::symlink_status("target"))) {
        EXPECT_EQ(readFile("target"), "target\r\n\x1A");
    }
}

void plantTarget() {
    writeFile("target", "target\r\n\x1A");
}

INSTANTIATE_TEST_SUITE_P(
    HistoryFileRun, RefusedReportFile,
    ::testing::Values(
        RefusedCase{"Fifo", [] { ASSERT_EQ(mkfifo("talwnd.his", 0666), 0); }},
        RefusedCase{"LinkToADevice", [] { fs::create_symlink("/dev/zero", "talwnd.his"); }},
        RefusedCase{"Directory", [] { fs::create_directory("talwnd.his"); }},
        RefusedCase{"Socket",
                    [] {
                        const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
                        sockaddr_un address{};
                        address.sun_family = AF_UNIX;
                        std::strcpy(address.sun_path, "talwnd.his");
                        ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
                        close(listener);
                    }},
        RefusedCase{"DanglingLink", [] { fs::create_symlink("nowhere/talwnd.his", "talwnd.his"); }},
        RefusedCase{"DanglingLinkInTheSameDirectory", [] { fs::create_symlink("missing", "talwnd.his"); }},
        // No write permission for anyone: refused to root as well.
        RefusedCase{"ReadOnlyFile",
                    [] {
                        plantTarget();
                        ASSERT_EQ(chmod("target", 0444), 0);
                        fs::create_symlink("target", "talwnd.his");
                    }}),
    [](const ::testing::TestParamInfo<RefusedCase>& refused) { return std::string(refused.param.name); });

// A link planted by another user is not followed, wherever it points; a
// link of the running user or of root is.
TEST(HistoryFileRun, OnlyLinksOfTheUserOrOfRootAreFollowed) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to give links to a second user";
    // A user of its own, so that no other test's runs as nobody are
    // disturbed by processes of the same user.
    constexpr uid_t user = 65533;
    const struct {
        const char* name;
        uid_t linkOwner;
        bool runAsUser;
        bool followed;
    } cases[] = {
        {"another user's link, run by root", user, false, false},
        {"root's link, run by root", 0, false, true},
        {"the user's own link, run by the user", user, true, true},
        {"root's link, run by the user", 0, true, true},
        {"another user's link, run by the user", 1, true, false},
    };
    for (const auto& c : cases) {
        ScratchDirectory scratch;
        fs::permissions(scratch.path, fs::perms::all);
        writeFile("bimodem.log", sampleLog());
        plantTarget();
        ASSERT_EQ(chmod("target", 0666), 0);
        // A chain: an own link to a link of the owner in question.
        fs::create_symlink("target", "middle");
        ASSERT_EQ(lchown("middle", c.linkOwner, c.linkOwner), 0);
        fs::create_symlink("middle", "talwnd.his");
        const uid_t runner = c.runAsUser ? user : 0;
        ASSERT_EQ(lchown("talwnd.his", runner, runner), 0);
        const std::string before = todaysDate();
        const RunResult result = runShimmedCapturing({.cmdline = "talwnd /H", .user = runner});
        const std::string after = todaysDate();
        EXPECT_EQ(result.exitStatus, c.followed ? 0 : 1) << c.name;
        const std::string& output = result.output;
        EXPECT_EQ(contains(output, failureLine("Path/File access error")), !c.followed) << c.name << ": " << output;
        EXPECT_TRUE(fs::is_symlink("talwnd.his")) << c.name;
        const std::string target = readFile("target");
        if (c.followed) {
            EXPECT_TRUE(target == "target\r\n" + sampleBlock(before) || target == "target\r\n" + sampleBlock(after))
                << c.name << ": the block goes over the end mark";
        } else {
            EXPECT_EQ(target, "target\r\n\x1A") << c.name;
        }
    }
}

// A link that another user put in a directory on the way is refused as one
// in the last name is: here in a directory of that user's that is not
// sticky, which lets the user plant a link there without any setting of the
// system's.
TEST(HistoryFileRun, AForeignLinkInADirectoryOnThePathIsRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to give a directory to a second user";
    ScratchDirectory scratch;
    fs::permissions(scratch.path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
    for (const char* directory : {"ww", "secret", "run"}) fs::create_directory(directory);
    ASSERT_EQ(chown("ww", 65534, 65534), 0);
    writeFile("secret/victim", "secret\n");
    const std::string plant = "setpriv --reuid=65534 --regid=65534 --clear-groups ln -s '" +
                              (scratch.path / "secret").string() + "' '" + (scratch.path / "ww/sub").string() + "'";
    ASSERT_EQ(std::system(plant.c_str()), 0) << plant;
    writeFile("run/bimodem.log", sampleLog());
    fs::create_symlink(scratch.path / "ww/sub/victim", "run/talwnd.his");
    fs::current_path("run");
    const RunResult result = runTalwnd({.environment = {"CMDLINE=talwnd /H"}});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(contains(result.output, failureLine("Path/File access error") + "0004:0010")) << result.output;
    EXPECT_EQ(readFile(scratch.path / "secret/victim"), "secret\n");
}

// A new file is written without a name and named once its block is in it, so
// a failed first block leaves no file: not even an empty one that a second
// run might have opened meanwhile.
TEST(HistoryFileRun, AFailedFirstBlockLeavesNoFile) {
    if (!shimUsable()) GTEST_SKIP() << "the binary runs under an emulator";
    const struct {
        const char* name;
        ShimmedOptions options;
        std::string failure;
    } cases[] = {
        {"a file size limit", {.cmdline = "talwnd /A", .fileSizeLimit = 100},
         failureLine("Disk full") + "0004:0120"},
        {"an input/output error", {.cmdline = "talwnd /H", .writeError = EIO},
         failureLine("Device fault") + "0004:0020"},
    };
    for (const auto& c : cases) {
        ScratchDirectory scratch;
        writeFile("bimodem.log", sampleLog());
        const RunResult result = runShimmedCapturing(c.options);
        EXPECT_EQ(result.exitStatus, 1) << c.name;
        EXPECT_TRUE(contains(result.output, c.failure)) << c.name << ": " << result.output;
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(".")) names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"bimodem.log"}) << c.name;
    }
}

// Where the file system cannot make a file without a name, a new file is
// created empty at once, as earlier versions did: its block is written all
// the same, but a failed one leaves the file empty.
TEST(HistoryFileRun, WithoutUnnamedFilesANewFileIsCreatedEmptyFirst) {
    if (!shimUsable()) GTEST_SKIP() << "the binary runs under an emulator";
    {
        ScratchDirectory scratch;
        writeFile("bimodem.log", sampleLog());
        const std::string before = todaysDate();
        const RunResult result = runShimmedCapturing({.cmdline = "talwnd /H", .noUnnamedFiles = true});
        const std::string after = todaysDate();
        EXPECT_EQ(result.exitStatus, 0) << result.output;
        EXPECT_EQ(wholeBlocksAfter("", sampleBlock(before), sampleBlock(after)), 1);
    }
    ScratchDirectory scratch;
    writeFile("bimodem.log", sampleLog());
    const RunResult result = runShimmedCapturing({.cmdline = "talwnd /H", .writeError = EIO, .noUnnamedFiles = true});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(contains(result.output, failureLine("Device fault"))) << result.output;
    ASSERT_TRUE(fs::exists("talwnd.his"));
    EXPECT_EQ(fs::file_size("talwnd.his"), 0u);
}

// A block cut short by an input/output error that goes on is taken back;
// where the take-back itself is refused, the file cannot be put back as it
// was, and a line on standard error says so beside the failure report.
TEST(HistoryFileRun, ATakeBackThatFailsIsNoted) {
    if (!shimUsable()) GTEST_SKIP() << "the binary runs under an emulator";
    const struct {
        const char* name;
        std::string before;
        std::string standardError;
    } cases[] = {
        {"at the end: cut off again", "old\r\n", ""},
        {"over an end mark: the bytes cannot be put back", "old\r\n\x1Atail",
         "talwnd: talwnd.his: could not be put back (Input/output error)\n"},
    };
    for (const auto& c : cases) {
        ScratchDirectory scratch;
        writeFile("bimodem.log", sampleLog());
        writeFile("talwnd.his", c.before);
        const RunResult result = runShimmedCapturing(
            {.cmdline = "talwnd /H", .errorOutput = "errors", .writeError = EIO, .firstWriteBytes = 21});
        EXPECT_EQ(result.exitStatus, 1) << c.name;
        EXPECT_TRUE(contains(result.output, failureLine("Device fault") + "0004:0020")) << c.name << ": " << result.output;
        EXPECT_EQ(readFile("errors"), c.standardError) << c.name;
        if (c.standardError.empty()) {
            EXPECT_EQ(readFile("talwnd.his"), c.before) << c.name;
        }
    }
}

// A report file made append-only (chattr +a) for the test, and made
// removable again after it.
struct AppendOnlyFile {
    AppendOnlyFile(const char* fileName, const std::string& bytes) : name(fileName) {
        writeFile(name, bytes);
        made = std::system(("chattr +a " + name + " 2>/dev/null").c_str()) == 0;
    }
    ~AppendOnlyFile() {
        if (made) (void)!std::system(("chattr -a " + name).c_str());
    }
    AppendOnlyFile(const AppendOnlyFile&) = delete;
    AppendOnlyFile& operator=(const AppendOnlyFile&) = delete;
    std::string name;
    bool made = false;
};

// An append-only file takes a block at its end, as ">>" would; an end mark
// in it cannot be written over, and a block cut short cannot be cut off.
TEST(HistoryFileRun, AnAppendOnlyFileIsAppendedToAtItsEndOnly) {
    if (!shimUsable()) GTEST_SKIP() << "the binary runs under an emulator";
    const std::string old = "old\r\n";
    {
        ScratchDirectory scratch;
        writeFile("bimodem.log", sampleLog());
        const AppendOnlyFile historyFile("talwnd.his", old);
        if (!historyFile.made) GTEST_SKIP() << "chattr +a is refused here (it needs root and a file system with it)";
        const AppendOnlyFile ansiFile("talwnd.ans", old);
        const std::string before = todaysDate();
        const RunResult result = runShimmedCapturing({.cmdline = "talwnd /H /A", .errorOutput = "errors"});
        const std::string after = todaysDate();
        EXPECT_EQ(result.exitStatus, 0) << result.output;
        const std::string history = readFile("talwnd.his");
        if (history != old + sampleBlock(after)) {
            EXPECT_EQ(history, old + sampleBlock(before));
        }
        const std::string screen = readFile("talwnd.ans");
        EXPECT_EQ(screen.substr(0, old.size()), old);
        EXPECT_GT(screen.size(), old.size() + 1000);
        EXPECT_EQ(readFile("errors"), "");
    }
    const struct {
        const char* name;
        std::string before;
        ShimmedOptions options;
        std::string failure;
        std::string standardError;
        std::size_t lengthAfter;
    } cases[] = {
        {"an end mark", old + "\x1A", {.cmdline = "talwnd /H", .errorOutput = "errors"},
         failureLine("Path/File access error") + "0004:0010",
         "talwnd: talwnd.his: its end mark cannot be overwritten in an append-only file\n", old.size() + 1},
        {"a block cut short", old,
         {.cmdline = "talwnd /H", .errorOutput = "errors", .writeError = EIO, .firstWriteBytes = 21},
         failureLine("Device fault") + "0004:0020",
         "talwnd: talwnd.his: could not be put back (Operation not permitted)\n", old.size() + 21},
    };
    for (const auto& c : cases) {
        ScratchDirectory scratch;
        writeFile("bimodem.log", sampleLog());
        const AppendOnlyFile historyFile("talwnd.his", c.before);
        ASSERT_TRUE(historyFile.made) << c.name;
        const RunResult result = runShimmedCapturing(c.options);
        EXPECT_EQ(result.exitStatus, 1) << c.name;
        EXPECT_TRUE(contains(result.output, c.failure)) << c.name << ": " << result.output;
        EXPECT_EQ(readFile("errors"), c.standardError) << c.name;
        EXPECT_EQ(readFile("talwnd.his").substr(0, c.before.size()), c.before) << c.name;
        EXPECT_EQ(fs::file_size("talwnd.his"), c.lengthAfter) << c.name;
    }
}

// A run held at its write, while the test does what another program would
// meanwhile; `during` is given the number of the write held, from 1, and
// the run goes on after it.
int runHeldAtEachWrite(const ShimmedOptions& options, const std::function<void(int)>& during) {
    int toRun[2];
    int fromRun[2];
    if (pipe(toRun) != 0 || pipe(fromRun) != 0) return -1;
    ShimmedOptions held = options;
    held.holdIn = toRun[0];
    held.holdOut = fromRun[1];
    const pid_t run = startShimmed(held);
    close(toRun[0]);
    close(fromRun[1]);
    char byte;
    for (int write = 1; read(fromRun[0], &byte, 1) == 1; ++write) {
        during(write);
        if (::write(toRun[1], "g", 1) != 1) break;
    }
    close(toRun[1]);
    close(fromRun[0]);
    return waitForRun(run);
}

void appendAsAnotherWriter(const std::string& bytes) {
    const int file = open("talwnd.his", O_WRONLY | O_APPEND);
    ASSERT_GE(file, 0);
    ASSERT_EQ(write(file, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(file);
}

// A name that another program takes while the new file is written: the block
// is appended to the file that has the name, as to any file found there.
TEST(HistoryFileRun, ANameTakenWhileTheNewFileIsWrittenGetsTheBlockAppended) {
    if (!shimUsable()) GTEST_SKIP() << "the binary runs under an emulator";
    ScratchDirectory scratch;
    writeFile("bimodem.log", sampleLog());
    const std::string before = todaysDate();
    const int status = runHeldAtEachWrite({.cmdline = "talwnd /H"}, [](int write) {
        if (write == 1) writeFile("talwnd.his", "taken\r\n");
    });
    const std::string after = todaysDate();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(wholeBlocksAfter("taken\r\n", sampleBlock(before), sampleBlock(after)), 1);
}

// The block's room is made sure of before its write, but a program that
// appends without the lock can still take that room between the check and
// the write: the write is cut short at the file size limit. The part is
// taken back, and the other program's bytes stay; when that program has
// appended again after the part, the part can no longer be taken back
// without them, and stays.
TEST(HistoryFileRun, AWriterWithoutTheLockBeforeTheWriteAtTheLimit) {
    if (!shimUsable()) GTEST_SKIP() << "the binary runs under an emulator";
    const std::string old = "older\r\n";
    const std::string line = "other writer\r\n";
    const std::string again = "and again\r\n";
    for (const bool appendsAgain : {false, true}) {
        ScratchDirectory scratch;
        writeFile("bimodem.log", sampleLog());
        writeFile("talwnd.his", old);
        const std::string before = todaysDate();
        const std::size_t block = sampleBlock(before).size();
        // Room for the block exactly, when it is checked.
        const int status = runHeldAtEachWrite(
            {.cmdline = "talwnd /H", .fileSizeLimit = static_cast<rlim_t>(old.size() + block)},
            [&](int write) {
                if (write == 1) appendAsAnotherWriter(line);
                if (write == 2 && appendsAgain) appendAsAnotherWriter(again);
            });
        EXPECT_EQ(status, 1);
        const std::string history = readFile("talwnd.his");
        if (!appendsAgain) {
            EXPECT_EQ(history, old + line) << "the part taken back";
            continue;
        }
        const std::string part = sampleBlock(before).substr(0, block - line.size());
        const std::string partAfter = sampleBlock(todaysDate()).substr(0, block - line.size());
        EXPECT_TRUE(history == old + line + part + again || history == old + line + partAfter + again)
            << "the part left in place";
    }
}

// Each block goes out with one write: at the end in append mode, or over an
// end mark at its place.
TEST(HistoryFileRun, EachBlockIsOneWrite) {
    if (!shimUsable()) GTEST_SKIP() << "the binary runs under an emulator";
    for (const std::string old : {"older\r\n", "older\x1A"}) {
        ScratchDirectory scratch;
        writeFile("bimodem.log", sampleLog());
        writeFile("talwnd.his", old);
        const std::string before = todaysDate();
        ASSERT_EQ(runShimmed({.cmdline = "talwnd /A /H /H", .countFile = "calls"}), 0);
        const std::string after = todaysDate();
        const std::string block = sampleBlock(before);
        const std::string first = old.back() == '\x1A' ? "pwrite " : "write ";
        EXPECT_EQ(readFile("calls"), first + std::to_string(block.size()) + "\nwrite " +
                                         std::to_string(block.size()) + "\nwrite " +
                                         std::to_string(fs::file_size("talwnd.ans")) + "\n");
        EXPECT_EQ(wholeBlocksAfter(old.substr(0, old.size() - (old.back() == '\x1A')), sampleBlock(before),
                                   sampleBlock(after)),
                  2);
    }
}

// At every limit at and around the place where the blocks land, the file
// gets the blocks that fit whole, each with one write, and no write is
// tried for the one that does not: it is refused before any byte of it
// goes out. Over an end mark the first block lands at the mark, the second
// at the end it made.
TEST(HistoryFileRun, AtAndAroundTheFileSizeLimitOnlyWholeBlocksAreWritten) {
    if (!shimUsable()) GTEST_SKIP() << "the binary runs under an emulator";
    const std::string old(700, 'h');
    const struct {
        const char* name;
        std::optional<std::string> before;
        std::size_t landing;     // where the first block goes
        const char* firstWrite;  // and with which call
    } starts[] = {
        {"at the end", old + "\r\n", old.size() + 2, "write "},
        {"over an end mark", old + "\x1Azz", old.size(), "pwrite "},
        {"missing file", std::nullopt, 0, "write "},
    };
    const std::size_t block = sampleBlock(todaysDate()).size();
    const long nearBlocks[][2] = {{0, -1}, {0, 0}, {0, 1}, {1, -1}, {1, 0}, {1, 1}, {2, -1}, {2, 0}};
    for (const auto& start : starts) {
        for (const auto& [blocks, beyond] : nearBlocks) {
            const long limit = static_cast<long>(start.landing + static_cast<std::size_t>(blocks) * block) + beyond;
            if (limit <= 0) continue;
            const std::string label = std::string(start.name) + ", limit " + std::to_string(limit);
            ScratchDirectory scratch;
            writeFile("bimodem.log", sampleLog());
            if (start.before) writeFile("talwnd.his", *start.before);
            const std::string before = todaysDate();
            const RunResult result = runShimmedCapturing(
                {.cmdline = "talwnd /H /H", .countFile = "calls", .fileSizeLimit = static_cast<rlim_t>(limit)});
            const std::string after = todaysDate();
            const long fitting = std::min(2L, (limit - static_cast<long>(start.landing)) / static_cast<long>(block));
            EXPECT_EQ(result.exitStatus, fitting == 2 ? 0 : 1) << label;
            EXPECT_EQ(contains(result.output, failureLine("Disk full") + "0004:0020"), fitting < 2)
                << label << ": " << result.output;
            std::string calls;
            for (long written = 0; written < fitting; ++written)
                calls += (written == 0 ? start.firstWrite : "write ") + std::to_string(block) + "\n";
            EXPECT_EQ(readFile("calls"), calls) << label;
            EXPECT_EQ(fs::exists("talwnd.his"), start.before || fitting > 0) << label << ": no empty file is left";
            const std::string kept = start.before ? start.before->substr(0, start.landing) : "";
            if (fitting == 0) {
                EXPECT_EQ(readFile("talwnd.his"), start.before.value_or("")) << label;
            } else {
                EXPECT_EQ(wholeBlocksAfter(kept, sampleBlock(before), sampleBlock(after)), fitting) << label;
            }
        }
    }
}

// A run killed just before any of its writes leaves the blocks written before
// it whole and nothing of the next: the shim holds each write until told to
// go on, and the test kills the run at the k-th.
TEST(HistoryFileRun, KilledRunsLeaveOnlyWholeBlocks) {
    if (!shimUsable()) GTEST_SKIP() << "the binary runs under an emulator";
    for (const std::string old : {"older\r\n", "older\x1A"}) {
        for (int killedAt = 1; killedAt <= 4; ++killedAt) {
            ScratchDirectory scratch;
            writeFile("bimodem.log", sampleLog());
            writeFile("talwnd.his", old);
            int toRun[2];
            int fromRun[2];
            ASSERT_EQ(pipe(toRun), 0);
            ASSERT_EQ(pipe(fromRun), 0);
            const std::string before = todaysDate();
            const pid_t run =
                startShimmed({.cmdline = "talwnd /H /H /H", .holdIn = toRun[0], .holdOut = fromRun[1]});
            close(toRun[0]);
            close(fromRun[1]);
            int writes = 0;
            char byte;
            while (read(fromRun[0], &byte, 1) == 1) {
                if (++writes == killedAt) {
                    kill(run, SIGKILL);
                    break;
                }
                ASSERT_EQ(write(toRun[1], "g", 1), 1);
            }
            close(toRun[1]);
            close(fromRun[0]);
            const int status = waitForRun(run);
            const std::string after = todaysDate();
            const std::string kept = old.back() == '\x1A' ? old.substr(0, old.size() - 1) : old;
            const int blocks = wholeBlocksAfter(kept, sampleBlock(before), sampleBlock(after));
            const std::string label = "killed at write " + std::to_string(killedAt) + " after " + old;
            if (killedAt <= 3) {
                EXPECT_EQ(status, 128 + SIGKILL) << label;
                // Killed before any block: the file as it was, end mark included.
                if (killedAt == 1) {
                    EXPECT_EQ(readFile("talwnd.his"), old) << label;
                } else {
                    EXPECT_EQ(blocks, killedAt - 1) << label;
                }
            } else {
                EXPECT_EQ(status, 0) << label;
                EXPECT_EQ(blocks, 3) << label;
            }
        }
    }
}

// A full file system, with room for part of the block in the file's last
// page: the block is refused before any byte of it is written, and a new
// file is not left behind. The run is made in a child, whose current
// directory is the small file system's, so that it can be unmounted after.
TEST(HistoryFileRun, FullFileSystemIsDiskFullAndLeavesTheFileAsItWas) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to mount a small file system";
    // The writes tried are counted where the shim can watch them.
    const bool counted = shimUsable();
    const struct {
        const char* name;
        std::optional<std::string> before;
    } cases[] = {
        {"existing file", std::string(4096 - 100 - 2, 'h') + "\r\n"},
        {"missing file", std::nullopt},
    };
    for (const auto& c : cases) {
        ScratchDirectory scratch;
        const SmallFileSystem small("size=64k");
        if (!small.mounted) GTEST_SKIP() << "this system lets no tmpfs be mounted here";
        const pid_t child = fork();
        if (child == 0) {
            if (chdir("small") != 0) _exit(77);
            writeFile("bimodem.log", sampleLog());
            if (c.before) writeFile("talwnd.his", *c.before);
            // Fill the rest, page by page.
            const int filler = open("filler", O_WRONLY | O_CREAT, 0644);
            const std::string page(4096, 'f');
            while (write(filler, page.data(), page.size()) > 0) {
            }
            close(filler);
            const RunResult result =
                runShimmedCapturing({.cmdline = "talwnd /H", .countFile = counted ? "../calls" : ""});
            writeFile("../out", result.output);
            if (fs::exists("talwnd.his")) fs::copy_file("talwnd.his", "../talwnd.his");
            _exit(result.exitStatus);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1) << c.name;
        EXPECT_TRUE(contains(readFile("out"), failureLine("Disk full"))) << c.name << ": " << readFile("out");
        if (counted) {
            EXPECT_EQ(readFile("calls"), "") << c.name << ": no write tried";
        }
        EXPECT_EQ(fs::exists("talwnd.his"), c.before.has_value()) << c.name << ": no empty file is left";
        EXPECT_EQ(readFile("talwnd.his"), c.before.value_or("")) << c.name;
    }
}

// A writer that appends to the history file line by line, without a lock,
// while runs append their blocks.
TEST(HistoryFileRun, AnUnlockedAppenderLosesNoLine) {
    if (!shimUsable()) GTEST_SKIP() << "the binary runs under an emulator";
    ScratchDirectory scratch;
    writeFile("bimodem.log", sampleLog());
    writeFile("talwnd.his", "");
    int stop[2];
    int lines[2];
    ASSERT_EQ(pipe(stop), 0);
    ASSERT_EQ(pipe(lines), 0);
    const pid_t appender = fork();
    if (appender == 0) {
        close(stop[1]);
        fcntl(stop[0], F_SETFL, O_NONBLOCK);
        const int history = open("talwnd.his", O_WRONLY | O_APPEND);
        int written = 0;
        char ignored;
        while (read(stop[0], &ignored, 1) < 0 && errno == EAGAIN) {
            char line[32];
            const int length = std::snprintf(line, sizeof line, "appended line %06d\r\n", written);
            if (write(history, line, static_cast<std::size_t>(length)) != length) _exit(1);
            ++written;
            usleep(200);
        }
        (void)!write(lines[1], &written, sizeof written);
        _exit(0);
    }
    close(stop[0]);
    close(lines[1]);
    const std::string before = todaysDate();
    for (int run = 0; run < 20; ++run) {
        EXPECT_EQ(runShimmed({.cmdline = "talwnd /H", .delayMilliseconds = 5}), 0);
    }
    const std::string after = todaysDate();
    close(stop[1]);
    int appended = 0;
    ASSERT_EQ(read(lines[0], &appended, sizeof appended), static_cast<ssize_t>(sizeof appended));
    close(lines[0]);
    waitpid(appender, nullptr, 0);

    std::string history = readFile("talwnd.his");
    int blocks = 0;
    for (const std::string& block : {sampleBlock(before), sampleBlock(after)}) {
        for (std::size_t at; (at = history.find(block)) != std::string::npos; ++blocks) history.erase(at, block.size());
    }
    EXPECT_EQ(blocks, 20);
    std::string expected;
    for (int line = 0; line < appended; ++line) {
        char text[32];
        std::snprintf(text, sizeof text, "appended line %06d\r\n", line);
        expected += text;
    }
    EXPECT_GT(appended, 0);
    EXPECT_EQ(history, expected) << "the appender's lines, each once and in order";
}

// A scratch directory in /dev/shm where that is a directory, else where
// temporary files go.
struct MemoryScratchDirectory {
    MemoryScratchDirectory() {
        std::error_code error;
        if (!fs::is_directory("/dev/shm", error)) return;
        std::string pattern = "/dev/shm/talwnd-test-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) return;
        path = pattern;
        previous = fs::current_path();
        fs::current_path(path);
    }
    ~MemoryScratchDirectory() {
        if (path.empty()) return;
        std::error_code ignored;
        fs::current_path(previous, ignored);
        fs::remove_all(path, ignored);
    }
    MemoryScratchDirectory(const MemoryScratchDirectory&) = delete;
    MemoryScratchDirectory& operator=(const MemoryScratchDirectory&) = delete;

    ScratchDirectory fallback;  // entered first, left last
    fs::path path;
    fs::path previous;
};

// Fifty runs started at once, each holding the lock for a slow write, all
// wait their turn.
TEST(HistoryFileRun, FiftySlowRunsAtOnceAllAppendTheirBlocks) {
    if (!shimUsable()) GTEST_SKIP() << "the binary runs under an emulator";
    // In memory where there is a place for it: the waits are the slowed
    // writes', not those of a disk that other programs keep busy.
    const MemoryScratchDirectory scratch;
    writeFile("bimodem.log", sampleLog());
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    const std::string before = todaysDate();
    std::vector<pid_t> runs;
    for (int run = 0; run < 50; ++run)
        runs.push_back(startShimmed({.cmdline = "talwnd /H",
                                     .output = "out" + std::to_string(run),
                                     .delayMilliseconds = 10,
                                     .gate = gate[0]}));
    close(gate[0]);
    close(gate[1]);  // all start now
    for (std::size_t run = 0; run < runs.size(); ++run) {
        EXPECT_EQ(waitForRun(runs[run]), 0);
        const std::string output = readFile("out" + std::to_string(run));
        EXPECT_FALSE(contains(output, " in module TALWND10 at address ")) << output;
    }
    const std::string after = todaysDate();
    EXPECT_EQ(wholeBlocksAfter("", sampleBlock(before), sampleBlock(after)), 50);
}

// Where the file system has no locks, the block is appended all the same.
TEST(HistoryFileRun, AFileSystemWithoutLocksStillGetsTheBlock) {
    if (!shimUsable()) GTEST_SKIP() << "the binary runs under an emulator";
    ScratchDirectory scratch;
    writeFile("bimodem.log", sampleLog());
    writeFile("talwnd.his", "older\r\n");
    const std::string before = todaysDate();
    const RunResult result = runShimmedCapturing({.cmdline = "talwnd /H", .noLocks = true});
    const std::string after = todaysDate();
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_FALSE(contains(result.output, " in module TALWND10 at address ")) << result.output;
    EXPECT_EQ(wholeBlocksAfter("older\r\n", sampleBlock(before), sampleBlock(after)), 1);
}

}  // namespace
}  // namespace talwnd::testing
