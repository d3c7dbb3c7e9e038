// Cost per line of the scan on worker threads, the run's fold included, on a
// log without transfers (connect and date lines) and on one of transfers:
// with one worker the worker's own cost shows, with more how it spreads.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "speed/chunk_scan.h"
#include "log_lines.h"
#include "scratch_log.h"

namespace talwnd {
namespace {

void scanEach(benchmark::State& state, std::string_view lines) {
    constexpr std::size_t size = 16 << 20;
    const ScratchLog log(lines, size);
    std::int64_t lineCount = 0;
    for (auto _ : state) {
        LogFile file = openLog();
        ChunkScan scan;
        TransferTotals totals;
        resetTotals(totals);
        std::uint64_t refreshes = 0;
        startChunkScan(scan, file, static_cast<std::size_t>(state.range(0)));
        foldChunkScan(
            scan, totals, [&](const TransferTotals&) { ++refreshes; },
            [](const TransferTotals&, const RecordBounds&) { return true; },
            [&](const TransferTotals&, std::span<const LineRecord>, const TransferTotals&) { ++refreshes; });
        stopChunkScan(scan);
        closeLog(file);
        benchmark::DoNotOptimize(refreshes);
        lineCount += static_cast<std::int64_t>(size / lines.size() * static_cast<std::size_t>(std::count(lines.begin(), lines.end(), '\r')));
    }
    state.SetItemsProcessed(lineCount);
}

void BM_ChunkScanWithoutTransfers(benchmark::State& state) {
    scanEach(state, linesWithoutTransfers);
}
BENCHMARK(BM_ChunkScanWithoutTransfers)->Arg(1)->Arg(2)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ChunkScanOfTransfers(benchmark::State& state) {
    scanEach(state, linesOfTransfers);
}
BENCHMARK(BM_ChunkScanOfTransfers)->Arg(1)->Arg(2)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace talwnd
