// The whole scan of an arbitrary log, then the report texts and the history
// block. The split gives the log the lines that its bytes define; the
// scan ends normally or with "Overflow" or "Type mismatch" from a field or a
// total, and comes out the same whatever the size of the read buffer; the
// summary is refreshed once per completed transfer; and every report text
// and history line has the layout of its kind.

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/failure.h"
#include "check.h"
#include "log/line_split.h"
#include "log/log_file.h"
#include "log/log_scanner.h"
#include "log/transfer_totals.h"
#include "log_lines.h"
#include "private_directory.h"
#include "report/history_file.h"
#include "report/report_texts.h"
#include "report_checks.h"
#include "speed/chunk_scan.h"
#include "text/text_console.h"

namespace talwnd::fuzz {
namespace {

// Lines keep at most 37 bytes, so longer logs only take longer to scan.
constexpr std::size_t largestLog = 64 * 1024;
constexpr std::string_view date = "03-07-1991";

struct Scan {
    TransferTotals totals;
    std::optional<Failure> failure;
    double refreshes = 0;
};

void writeLog(const std::uint8_t* data, std::size_t size) {
    const int descriptor = open("bimodem.log", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    require(descriptor >= 0, "the log can be written");
    require(write(descriptor, data, size) == static_cast<ssize_t>(size), "the log is written whole");
    close(descriptor);
}

std::string readAndRemove(const char* name) {
    std::string bytes;
    const int descriptor = open(name, O_RDONLY | O_CLOEXEC);
    require(descriptor >= 0, "the history file is there");
    char block[4096];
    for (ssize_t count; (count = read(descriptor, block, sizeof block)) > 0;)
        bytes.append(block, static_cast<std::size_t>(count));
    close(descriptor);
    unlink(name);
    return bytes;
}

void checkLines(const std::uint8_t* data, std::size_t size, std::size_t bufferSize) {
    const std::vector<std::string> expected = logLines({reinterpret_cast<const char*>(data), size});
    std::size_t found = 0;
    const auto take = [&](const LogLine& line) {
        require(found < expected.size(), "the split finds no line beyond the data");
        require(std::string_view(line.bytes.data(), line.length) == expected[found++],
                "the split keeps each line's bytes");
        return true;
    };
    std::vector<char> buffer(bufferSize);
    LogFile log = openLog();
    splitLog(buffer, [&](std::span<char> block) { return readLogBlock(log, block); }, take);
    closeLog(log);
    require(found == expected.size(), "the split finds every line");
}

Scan scanWithBuffer(std::size_t bufferSize) {
    std::vector<char> buffer(bufferSize);
    LogFile log = openLog();
    Scan scan;
    resetTotals(scan.totals);
    const auto refresh = [&](const TransferTotals& totals) {
        ++scan.refreshes;
        require(totals.uploads.transfers + totals.downloads.transfers == scan.refreshes,
                "the summary is refreshed after every completed transfer");
    };
    try {
        scanLog(scan.totals, buffer, [&](std::span<char> block) { return readLogBlock(log, block); }, refresh);
    } catch (const Failure& failure) {
        scan.failure = failure;
    }
    closeLog(log);
    return scan;
}

// The scan in chunks of `chunk` bytes on up to three workers.
Scan scanInChunks(std::size_t chunk) {
    LogFile log = openLog();
    ChunkScan chunks;
    Scan scan;
    resetTotals(scan.totals);
    require(startChunkScan(chunks, log, 1 + chunk % 3, {chunk, 1 + chunk % 11, 1 + chunk % 5}),
            "the workers start");
    try {
        foldChunkScan(
            chunks, scan.totals, [&](const TransferTotals&) { ++scan.refreshes; },
            [](const TransferTotals&, const RecordBounds&) { return false; },
            [](const TransferTotals&, std::span<const LineRecord>, const TransferTotals&) {});
    } catch (const Failure& failure) {
        scan.failure = failure;
    }
    stopChunkScan(chunks);
    closeLog(log);
    return scan;
}

bool sameScan(const Scan& a, const Scan& b) {
    if (a.failure.has_value() != b.failure.has_value()) return false;
    if (a.failure && (a.failure->text != b.failure->text || a.failure->step != b.failure->step)) return false;
    return a.refreshes == b.refreshes && changedTotals(a.totals, b.totals) == 0;
}

// Malformed fields stop the run with "Type mismatch" or "Overflow"; a total
// beyond its precision's range with "Overflow".
void checkFailure(const Failure& failure) {
    const bool field = failure.step == Step::byteField || failure.step == Step::secondsField ||
                       failure.step == Step::minutesField || failure.step == Step::rateField;
    const bool total = failure.step == Step::addTransfer || failure.step == Step::countAbort;
    require((failure.text == FailureText::typeMismatch && field) ||
                (failure.text == FailureText::overflow && (field || total)),
            "a scan fails only with a field's type mismatch or an overflow");
}

void checkLog(const std::uint8_t* data, std::size_t size) {
    writeLog(data, size);
    // Small buffers put block boundaries between any two bytes: between a
    // carriage return and its line feed, inside runs of NULs.
    const std::size_t smallBuffer = 1 + size % 16;
    checkLines(data, size, smallBuffer);
    const Scan scan = scanWithBuffer(largestLog);
    require(sameScan(scan, scanWithBuffer(smallBuffer)), "the scan does not depend on the read buffer's size");
    require(sameScan(scan, scanInChunks(1 + size % 64)), "the scan in chunks gives the scan from the start");
    if (scan.failure) {
        checkFailure(*scan.failure);
        return;
    }
    require(scan.totals.uploads.transfers + scan.totals.downloads.transfers == scan.refreshes,
            "every completed transfer was shown");
    const ReportTexts texts = buildReportTexts(scan.totals);
    checkReportTexts(texts, scan.totals);
    TextConsole console;
    appendHistoryBlock(console, texts, date);
    require(console.screen.foreground == 4 && console.screen.background == 0, "the screen continues in red");
    checkHistoryBlock(readAndRemove("talwnd.his"), texts, date);
}

}  // namespace
}  // namespace talwnd::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > talwnd::fuzz::largestLog) return 0;
    talwnd::fuzz::enterPrivateDirectory();
    talwnd::fuzz::checkLog(data, size);
    talwnd::fuzz::leavePrivateDirectory();
    return 0;
}
