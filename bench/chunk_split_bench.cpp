// Cost per line of splitting a block of the log into its lines: lines of a
// log without transfers (connect and date lines), as the scan on one thread
// splits them and as a scan worker does, watching for the chunk's end; each
// handed to a `take` that only looks at the first byte, so that the split's
// own cost shows.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "log/line_split.h"
#include "speed/chunk_split.h"
#include "log_lines.h"

namespace talwnd {
namespace {

std::string blockOf(std::string_view lines, std::size_t size) {
    std::string block;
    while (block.size() + lines.size() <= size) block += lines;
    return block;
}

template <class Watch>
void splitEach(benchmark::State& state, const std::string& block, Watch watch) {
    std::size_t lines = 0;
    for (auto _ : state) {
        LineSplit split = splitAtLogStart();
        splitBlock(split, block, watch, [&](const LogLine& line) {
            lines += line.bytes[0] == 'D';
            return true;
        });
        benchmark::DoNotOptimize(lines);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(std::count(block.begin(), block.end(), '\r')));
}

const std::string& blockWithoutTransfers() {
    static const std::string block = blockOf(linesWithoutTransfers, 32 << 10);
    return block;
}

void BM_SplitLinesWithoutTransfers(benchmark::State& state) { splitEach(state, blockWithoutTransfers(), EveryLineEnd{}); }
BENCHMARK(BM_SplitLinesWithoutTransfers);

void BM_SplitChunkLinesWithoutTransfers(benchmark::State& state) {
    splitEach(state, blockWithoutTransfers(), SafeLineStarts{std::size_t{1} << 18, UINT64_MAX});
}
BENCHMARK(BM_SplitChunkLinesWithoutTransfers);

}  // namespace
}  // namespace talwnd
