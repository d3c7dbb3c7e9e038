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
    const auto take = [&](const LogLine& line) {
        lines.emplace_back(line.bytes.data(), line.length);
        return true;
    };
    LineSplit split = splitAtLogStart();
    EveryLineEnd lineEnds;
    for (;;) {
        const std::size_t count = readLogBlock(log.file, buffer);
        if (count == 0) {
            splitAtFileEnd(split, take);
            return lines;
        }
        if (splitBlock(split, std::span(buffer).first(count), lineEnds, take) == SplitEnd::dataEnd) return lines;
    }
}

void scanWholeLog(std::size_t bufferSize, TransferTotals& totals,
                  const std::function<void(const TransferTotals&)>& refresh) {
    const OpenedLog log;
    std::vector<char> buffer(bufferSize);
    LogScan scan;
    for (;;) {
        const std::size_t count = readLogBlock(log.file, buffer);
        if (count == 0) return scanFileEnd(scan, totals, refresh);
        if (!scanBlock(scan, totals, std::span<const char>(buffer).first(count), refresh)) return;
    }
}

}  // namespace talwnd::testing
