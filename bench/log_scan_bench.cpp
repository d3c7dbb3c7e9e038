// Cost per line of the scan on the run's own thread, as a log too small for
// helper threads is scanned: blocks read from the file, split into lines,
// each line classified and its transfer added. A log without transfers, one
// of transfers, and one where aborts and connect lines come between them.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "log/log_file.h"
#include "log/log_scanner.h"
#include "log_lines.h"
#include "scratch_log.h"

namespace talwnd {
namespace {

void scanEach(benchmark::State& state, std::string_view lines) {
    constexpr std::size_t size = 16 << 20;
    constexpr std::size_t blockSize = 256 << 10;  // the run's read block
    const ScratchLog log(lines, size);
    const auto buffer = std::make_unique_for_overwrite<char[]>(blockSize);
    const std::span<char> block{buffer.get(), blockSize};
    std::int64_t lineCount = 0;
    for (auto _ : state) {
        LogFile file = openLog();
        TransferTotals totals;
        resetTotals(totals);
        std::uint64_t refreshes = 0;
        const auto refresh = [&](const TransferTotals&) { ++refreshes; };
        scanLog(totals, block, [&](std::span<char> into) {
            const std::optional<std::size_t> atHand = readLogBlockAtHand(file, into);
            return atHand ? *atHand : readLogBlock(file, into);
        }, refresh);
        closeLog(file);
        benchmark::DoNotOptimize(refreshes);
        benchmark::DoNotOptimize(totals);
        lineCount += static_cast<std::int64_t>(size / lines.size() *
                                               static_cast<std::size_t>(std::count(lines.begin(), lines.end(), '\r')));
    }
    state.SetItemsProcessed(lineCount);
}

void BM_ScanWithoutTransfers(benchmark::State& state) { scanEach(state, linesWithoutTransfers); }
BENCHMARK(BM_ScanWithoutTransfers)->Unit(benchmark::kMillisecond);

void BM_ScanOfTransfers(benchmark::State& state) { scanEach(state, linesOfTransfers); }
BENCHMARK(BM_ScanOfTransfers)->Unit(benchmark::kMillisecond);

void BM_ScanWithAborts(benchmark::State& state) { scanEach(state, linesWithAborts); }
BENCHMARK(BM_ScanWithAborts)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace talwnd
