// The scan of a log that grows (LogTail), read on after every step of a
// writer: bytes appended, or the first 1Ah written over with bytes from its
// place on. Whenever the tail has caught up, its totals and refreshes are
// those of a normal scan of the lines whose line end has arrived; once the
// reading ends, those of a normal scan of all the bytes; a failure is the
// same failure after the same refreshes. The first read goes on this thread
// or, handed over, on the chunk scan's workers.
//
// Input: a byte of flags (bit 0: the first read in chunks; bit 1: the fold
// may take a batch at once; bits 2-5: the tail's read buffer, 1 to 16
// bytes), a byte of chunk sizes, then the writer's steps, each ended by FFh
// or the input's end. A step that begins with FEh writes the rest of its
// bytes from the first 1Ah on (appends them where there is none); any other
// step appends its bytes. The first step is the log as the first read finds
// it.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/failure.h"
#include "check.h"
#include "log/log_file.h"
#include "log/log_scanner.h"
#include "log/log_tail.h"
#include "log/transfer_totals.h"
#include "log_lines.h"
#include "private_directory.h"
#include "speed/chunk_scan.h"

namespace talwnd::fuzz {
namespace {

constexpr std::size_t largestInput = 64 * 1024;
constexpr char stepEnd = '\xFF';
constexpr char writesOverMark = '\xFE';

struct Scan {
    TransferTotals totals;
    std::vector<TransferTotals> refreshes;
    std::optional<Failure> failure;
};

Scan startedScan() {
    Scan scan;
    resetTotals(scan.totals);
    return scan;
}

// A normal scan of the bytes, from their start to the end of their data.
Scan normalScan(std::string_view bytes) {
    Scan scan = startedScan();
    std::vector<char> buffer(64);
    std::size_t at = 0;
    try {
        scanLog(
            scan.totals, buffer,
            [&](std::span<char> block) {
                const std::size_t count = std::min(block.size(), bytes.size() - at);
                std::memcpy(block.data(), bytes.data() + at, count);
                at += count;
                return count;
            },
            [&](const TransferTotals& totals) { scan.refreshes.push_back(totals); });
    } catch (const Failure& failure) {
        scan.failure = failure;
    }
    return scan;
}

bool sameScan(const Scan& a, const Scan& b) {
    if (a.failure.has_value() != b.failure.has_value()) return false;
    if (a.failure && (a.failure->text != b.failure->text || a.failure->step != b.failure->step)) return false;
    if (changedTotals(a.totals, b.totals) != 0 || a.refreshes.size() != b.refreshes.size()) return false;
    for (std::size_t i = 0; i < a.refreshes.size(); ++i)
        if (changedTotals(a.refreshes[i], b.refreshes[i]) != 0) return false;
    return true;
}

struct Settings {
    bool firstReadInChunks;
    bool foldsAtOnce;
    std::size_t tailBuffer;
    std::size_t workers;
    ChunkScanSizes chunkSizes;
};

Settings settingsOf(std::size_t flags, std::size_t sizes) {
    const std::size_t chunk = 1 + sizes % 64;
    return {.firstReadInChunks = (flags & 1) != 0,
            .foldsAtOnce = (flags & 2) != 0,
            .tailBuffer = 1 + (flags >> 2) % 16,
            .workers = 1 + (sizes >> 6) % 3,
            .chunkSizes = {chunk, 1 + chunk % 11, 1 + chunk % 5}};
}

// The log on disk and the bytes it holds.
struct WrittenLog {
    int descriptor = -1;
    std::string bytes;
};

void writeAt(WrittenLog& log, std::string_view bytes, std::size_t offset) {
    require(pwrite(log.descriptor, bytes.data(), bytes.size(), static_cast<off_t>(offset)) ==
                static_cast<ssize_t>(bytes.size()),
            "the log is written");
    log.bytes.replace(offset, std::min(bytes.size(), log.bytes.size() - offset), bytes);
}

void writeStep(WrittenLog& log, std::string_view step) {
    if (step.empty() || step.front() != writesOverMark) return writeAt(log, step, log.bytes.size());
    writeAt(log, step.substr(1), std::min(log.bytes.find(endOfData), log.bytes.size()));
}

// The first read in chunks, handed over where the data ends.
LogTail readFirstInChunks(const Settings& settings, Scan& scan) {
    LogFile log = openLog();
    ChunkScan chunks;
    require(startChunkScan(chunks, log, settings.workers, settings.chunkSizes, ChunkScanEnd::handsOver),
            "the workers start");
    LogTail tail;
    try {
        tail = foldChunkScan(
            chunks, scan.totals, [&](const TransferTotals& totals) { scan.refreshes.push_back(totals); },
            [&](const TransferTotals&, const RecordBounds&) { return settings.foldsAtOnce; },
            [&](const TransferTotals& before, std::span<const LineRecord> transfers, const TransferTotals& after) {
                TransferTotals replayed = before;
                replayTransfers(replayed, transfers,
                                [&](const TransferTotals& totals) { scan.refreshes.push_back(totals); });
                require(changedTotals(replayed, after) == 0, "the replayed refreshes end at the folded totals");
            });
    } catch (const Failure& failure) {
        scan.failure = failure;
    }
    stopChunkScan(chunks);
    closeLog(log);
    return tail;
}

// Whenever the tail has caught up: the data is read to its end, where a 1Ah
// stops it, and the lines whose end has arrived are counted.
void checkCaughtUp(const WrittenLog& log, const LogTail& tail, TailEnd end, const Scan& scan) {
    const Scan expected = normalScan(std::string_view(log.bytes).substr(0, completeLinesLength(log.bytes)));
    require(sameScan(expected, scan), "a caught-up tail has the totals of a normal scan of its complete lines");
    if (scan.failure) return;
    const std::size_t mark = log.bytes.find(endOfData);
    require(end == (mark == std::string::npos ? TailEnd::fileEnd : TailEnd::endMark),
            "a read ends at the file's end or at a 1Ah");
    require(tail.offset == std::min(mark, log.bytes.size()), "the tail stands at the end of the data");
}

void checkTail(std::span<const std::uint8_t> input) {
    const Settings settings = settingsOf(input[0], input[1]);
    const std::string_view steps(reinterpret_cast<const char*>(input.data()) + 2, input.size() - 2);
    const std::size_t firstEnd = std::min(steps.find(stepEnd), steps.size());

    WrittenLog log;
    log.descriptor = open("bimodem.log", O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    require(log.descriptor >= 0, "the log can be made");
    writeStep(log, steps.substr(0, firstEnd));

    Scan scan = startedScan();
    LogTail tail;
    std::vector<char> buffer(settings.tailBuffer);
    const auto refresh = [&](const TransferTotals& totals) { scan.refreshes.push_back(totals); };
    const auto readOn = [&] {
        try {
            return readTail(
                tail, scan.totals, buffer,
                [&](std::span<char> block, std::uint64_t offset) -> std::optional<std::size_t> {
                    const ssize_t count = pread(log.descriptor, block.data(), block.size(), static_cast<off_t>(offset));
                    require(count >= 0, "the log can be read");
                    return static_cast<std::size_t>(count);
                },
                refresh, [] {});
        } catch (const Failure& failure) {
            scan.failure = failure;
            return TailEnd::fileEnd;
        }
    };

    TailEnd end = TailEnd::fileEnd;
    if (settings.firstReadInChunks) {
        tail = readFirstInChunks(settings, scan);
        if (!scan.failure) end = readOn();
    } else {
        end = readOn();
    }
    checkCaughtUp(log, tail, end, scan);
    for (std::size_t at = firstEnd; !scan.failure && at < steps.size();) {
        const std::size_t stepStart = at + 1;
        at = std::min(steps.find(stepEnd, stepStart), steps.size());
        writeStep(log, steps.substr(stepStart, at - stepStart));
        end = readOn();
        checkCaughtUp(log, tail, end, scan);
    }
    if (!scan.failure) {
        try {
            endTail(tail, scan.totals, refresh);
        } catch (const Failure& failure) {
            scan.failure = failure;
        }
        require(sameScan(normalScan(log.bytes), scan), "an ended tail has the totals of a normal scan of the log");
    }
    close(log.descriptor);
    unlink("bimodem.log");
}

}  // namespace
}  // namespace talwnd::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2 || size > talwnd::fuzz::largestInput) return 0;
    talwnd::fuzz::enterPrivateDirectory();
    talwnd::fuzz::checkTail({data, size});
    talwnd::fuzz::leavePrivateDirectory();
    return 0;
}
