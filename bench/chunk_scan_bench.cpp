// Cost per line of the scan on worker threads, the run's fold included, on a
// log without transfers (connect and date lines) and on one of transfers:
// with one worker the worker's own cost shows, with more how it spreads.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "speed/chunk_scan.h"
#include "log_lines.h"

namespace talwnd {
namespace {

// "bimodem.log" of `size` bytes of `lines` repeated, in a fresh directory
// that the process works in while the log lasts.
struct ScratchLog {
    int before = ::open(".", O_RDONLY | O_DIRECTORY);
    char directory[32] = "/tmp/talwnd_bench.XXXXXX";

    ScratchLog(std::string_view lines, std::size_t size) {
        if (before < 0 || ::mkdtemp(directory) == nullptr || ::chdir(directory) != 0) std::abort();
        std::FILE* file = std::fopen("bimodem.log", "wb");
        for (std::size_t written = 0; written + lines.size() <= size; written += lines.size())
            std::fwrite(lines.data(), 1, lines.size(), file);
        if (std::fclose(file) != 0) std::abort();
    }
    ~ScratchLog() {
        ::unlink("bimodem.log");
        if (::fchdir(before) != 0) std::abort();
        ::rmdir(directory);
        ::close(before);
    }
};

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
    scanEach(state,
             "14:05:33 1 S    12345    07:05 1650.5 FILE.ZIP\r\n14:09:12 1 R   476237    13:26 2172.9 B.ARC\r\n"
             "D 12-20-2026 Bimodem 1.25 session log\r\n");
}
BENCHMARK(BM_ChunkScanOfTransfers)->Arg(1)->Arg(2)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace talwnd
