#include "log/followed_log.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/scratch_directory.h"
#include "support/whole_log.h"

namespace talwnd {
namespace {

namespace fs = std::filesystem;
using testing::ScratchDirectory;
using testing::writeFile;

const std::string upload = "14:09:25 1 S   975756    10:49 1501.6 ARCHIVE.ZIP\r\n";
const std::string download = "14:04:57 1 R  1156422    12:26 1549.2 UTILS.ARC\r\n";
const std::string abort = "14:23:41 0 R  Aborted: carrier lost        QMODEM45.ZIP\r\n";

bool sameTotals(const TransferTotals& a, const TransferTotals& b) { return changedTotals(a, b) == 0; }

// A normal scan's totals over `bytes` as "bimodem.log" holds them, in a
// directory of its own.
TransferTotals normalScan(const std::string& bytes) {
    ScratchDirectory scratch;
    writeFile("bimodem.log", bytes);
    TransferTotals totals;
    testing::scanWholeLog(4096, totals, [](const TransferTotals&) {});
    return totals;
}

void append(const fs::path& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::app);
    file << bytes;
}

// The log in the current directory, followed from its start.
struct Follow {
    FollowedLog log;
    TransferTotals totals;
    std::vector<StartOver> startOvers;
    std::vector<TransferTotals> before;  // the totals at each start-over
    std::vector<char> buffer = std::vector<char>(64);

    Follow() { startFollowing(log, openLog(), {}); }
    ~Follow() { stopFollowing(log); }

    TailEnd catchUp() {
        return catchUpWithLog(
            log, totals, buffer, [](const TransferTotals&) {}, [] {},
            [&](StartOver why) {
                startOvers.push_back(why);
                before.push_back(totals);
                resetTotals(totals);
            });
    }
};

// Whether the watch wakes: its descriptor readable within a long time,
// which only matters when it fails.
bool wakes(const LogWatch& watch) {
    pollfd ready{watch.descriptor, POLLIN, 0};
    return ::poll(&ready, 1, 30'000) == 1;
}

TEST(FollowedLog, AppendsAreReadOnAndWakeTheWatch) {
    ScratchDirectory scratch;
    writeFile("bimodem.log", upload);
    Follow follow;
    EXPECT_EQ(follow.catchUp(), TailEnd::fileEnd);
    EXPECT_TRUE(sameTotals(follow.totals, normalScan(upload)));
    ASSERT_GE(follow.log.watch.descriptor, 0) << "inotify refused";
    drainLogWatch(follow.log.watch);
    append("bimodem.log", download + abort);
    EXPECT_TRUE(wakes(follow.log.watch));
    drainLogWatch(follow.log.watch);
    EXPECT_EQ(follow.catchUp(), TailEnd::fileEnd);
    EXPECT_TRUE(sameTotals(follow.totals, normalScan(upload + download + abort)));
    EXPECT_TRUE(follow.startOvers.empty());
}

// Rotated: the old file renamed and written on, the name missing for a
// while, then a new file under it. The old file is read to its end, then
// the new one from its start.
TEST(FollowedLog, ARotationReadsTheOldFileToItsEndThenTheNewOneFromItsStart) {
    ScratchDirectory scratch;
    writeFile("bimodem.log", upload);
    Follow follow;
    follow.catchUp();
    drainLogWatch(follow.log.watch);
    fs::rename("bimodem.log", "bimodem.log.1");
    EXPECT_TRUE(wakes(follow.log.watch)) << "the rename";
    append("bimodem.log.1", download);
    EXPECT_EQ(follow.catchUp(), TailEnd::fileEnd);
    EXPECT_TRUE(follow.startOvers.empty()) << "the name leads nowhere: the old file is read on";
    EXPECT_TRUE(sameTotals(follow.totals, normalScan(upload + download)));

    append("bimodem.log.1", abort);
    drainLogWatch(follow.log.watch);
    writeFile("bimodem.log", download + download);
    EXPECT_TRUE(wakes(follow.log.watch)) << "the new file";
    follow.catchUp();
    ASSERT_EQ(follow.startOvers, std::vector{StartOver::replaced});
    EXPECT_TRUE(sameTotals(follow.before[0], normalScan(upload + download + abort))) << "the old file to its end";
    EXPECT_TRUE(sameTotals(follow.totals, normalScan(download + download)));

    drainLogWatch(follow.log.watch);
    append("bimodem.log", upload);
    EXPECT_TRUE(wakes(follow.log.watch)) << "the new file is watched";
    follow.catchUp();
    EXPECT_TRUE(sameTotals(follow.totals, normalScan(download + download + upload)));
    EXPECT_EQ(follow.startOvers.size(), 1u);
}

TEST(FollowedLog, AFileShorterThanWhatWasReadIsReadFromItsStart) {
    ScratchDirectory scratch;
    writeFile("bimodem.log", upload + download + upload);
    Follow follow;
    follow.catchUp();
    drainLogWatch(follow.log.watch);
    fs::resize_file("bimodem.log", 0);
    EXPECT_TRUE(wakes(follow.log.watch)) << "the truncation";
    append("bimodem.log", abort + download);
    follow.catchUp();
    ASSERT_EQ(follow.startOvers, std::vector{StartOver::shorter});
    EXPECT_TRUE(sameTotals(follow.totals, normalScan(abort + download)));
    EXPECT_EQ(follow.log.tail.offset, (abort + download).size());

    // Truncated to what was read exactly, with a line cut off: nothing is
    // shorter than what was read.
    append("bimodem.log", "14:09:25 1 S   975756");
    follow.catchUp();
    fs::resize_file("bimodem.log", follow.log.tail.offset);
    follow.catchUp();
    EXPECT_EQ(follow.startOvers.size(), 1u);
}

// The name changes again between the look that finds a new file and its
// open: gone, a FIFO in its place, or a file that cannot be read. Nothing
// changes then, and the old file is read on; a new file is followed once
// it opens.
TEST(FollowedLog, ANewFileThatDoesNotOpenLeavesTheOldOneRead) {
    const auto gone = [] { fs::remove("bimodem.log"); };
    const auto fifo = [] {
        fs::remove("bimodem.log");
        ::mkfifo("bimodem.log", 0644);
    };
    for (const auto& changeName : {+gone, +fifo}) {
        ScratchDirectory scratch;
        writeFile("bimodem.log", upload);
        Follow follow;
        follow.catchUp();
        fs::rename("bimodem.log", "bimodem.log.1");
        writeFile("bimodem.log", download);
        ASSERT_TRUE(nameLeadsElsewhere(follow.log));
        changeName();
        EXPECT_FALSE(followNewFile(follow.log));
        append("bimodem.log.1", abort);
        follow.catchUp();
        EXPECT_TRUE(follow.startOvers.empty());
        EXPECT_TRUE(sameTotals(follow.totals, normalScan(upload + abort))) << "the old file is read on";
    }
}

TEST(FollowedLog, ANewFileThatCannotBeReadIsTriedAgainAtTheNextLook) {
    ScratchDirectory scratch;
    writeFile("bimodem.log", upload);
    Follow follow;
    follow.catchUp();
    fs::rename("bimodem.log", "bimodem.log.1");
    writeFile("bimodem.log", download);
    fs::permissions("bimodem.log", fs::perms::none);
    if (::access("bimodem.log", R_OK) == 0) GTEST_SKIP() << "this user reads files of any mode";
    append("bimodem.log.1", abort);
    EXPECT_EQ(follow.catchUp(), TailEnd::fileEnd);
    EXPECT_TRUE(follow.startOvers.empty()) << "an unreadable new file";
    EXPECT_TRUE(sameTotals(follow.totals, normalScan(upload + abort)));
    fs::permissions("bimodem.log", fs::perms::owner_read | fs::perms::owner_write);
    follow.catchUp();
    EXPECT_EQ(follow.startOvers, std::vector{StartOver::replaced}) << "tried again at the next look";
    EXPECT_TRUE(sameTotals(follow.totals, normalScan(download)));
}

// A FIFO is read as its writer writes, without waiting, to the writer's end.
TEST(FollowedLog, APipeIsReadToItsWritersEnd) {
    ScratchDirectory scratch;
    ASSERT_EQ(::mkfifo("bimodem.log", 0644), 0);
    // Open for writing as well, so that opening it for reading waits for nobody.
    const int writer = ::open("bimodem.log", O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, upload.data(), upload.size()), static_cast<ssize_t>(upload.size()));
    Follow follow;
    EXPECT_FALSE(follow.log.plain);
    EXPECT_EQ(follow.catchUp(), TailEnd::nothingAtHand);
    EXPECT_TRUE(sameTotals(follow.totals, normalScan(upload)));
    ASSERT_EQ(::write(writer, download.data(), download.size()), static_cast<ssize_t>(download.size()));
    ::close(writer);
    EXPECT_EQ(follow.catchUp(), TailEnd::fileEnd);
    EXPECT_TRUE(sameTotals(follow.totals, normalScan(upload + download)));
    EXPECT_TRUE(follow.startOvers.empty());
}

}  // namespace
}  // namespace talwnd
