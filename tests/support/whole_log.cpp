/*
 * Reads the log through a caller-sized buffer, handing `splitLog` or `scanLog` a callback that
 * fetches the next block from the open file. `OpenedLog` closes the file on return and when an
 * exception passes through.
 */
#include "support/whole_log.h"

#include "log/log_file.h"
#include "log/log_scanner.h"

namespace talwnd::testing {
namespace {

// Closed however the reading ends.
struct OpenedLog {
    LogFile file = openLog();
    ~OpenedLog() { closeLog(file); }
};

}  // namespace

std::vector<std::string> splitWholeLog(std::size_t bufferSize) {
    const OpenedLog log;
    std::vector<char> buffer(bufferSize);
    std::vector<std::string> lines;
    splitLog(
        buffer, [&](std::span<char> block) { return readLogBlock(log.file, block); },
        [&](const LogLine& line) {
            // Copies the bytes by length, so the collected lines outlive the buffer, which goes
            // when this function returns.
            lines.emplace_back(line.bytes.data(), line.length);
            return true;
        });
    return lines;
}

void scanWholeLog(std::size_t bufferSize, TransferTotals& totals,
                  const std::function<void(const TransferTotals&)>& refresh) {
    const OpenedLog log;
    std::vector<char> buffer(bufferSize);
    scanLog(totals, buffer, [&](std::span<char> block) { return readLogBlock(log.file, block); }, refresh);
}

}  // namespace talwnd::testing
