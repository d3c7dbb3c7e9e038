// Cost per call of the number texts for the figures of a run: transfer
// counts (whole doubles), byte totals (32-bit integers), average rates
// (doubles with a fraction) and upload minutes (singles). The screen summary
// formats sixteen fields per completed transfer; the report files take the
// plain texts once.

#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "text/number_to_text.h"
#include "text/numeric_field.h"

namespace talwnd {
namespace {

constexpr std::array<double, 8> transferCounts = {1, 2, 17, 58, 312, 1024, 4711, 20000};
constexpr std::array<std::int32_t, 8> byteTotals = {0, 12345, 802816, 1474560, 23456789, 98765432, 512000000, 2147483647};
constexpr std::array<double, 8> averageRates = {1650.5, 2345.678,  614.4,  1752.95,
                                                 3004.9285714285716, 237.33333333333334, 0.95, 1280.0};
constexpr std::array<float, 8> uploadMinutes = {0, 2, 5, 13, 59, 120, 1441, 99999};

template <typename Values, typename Convert>
void run(benchmark::State& state, const Values& values, Convert convert) {
    std::size_t at = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(convert(values[at]));
        at = (at + 1) % values.size();
    }
}

void numberToTextTransferCount(benchmark::State& state) {
    run(state, transferCounts, [](double v) { return numberToText(v); });
}
void numberToTextByteTotal(benchmark::State& state) {
    run(state, byteTotals, [](std::int32_t v) { return numberToText(v); });
}
void numberToTextAverageRate(benchmark::State& state) {
    run(state, averageRates, [](double v) { return numberToText(v); });
}
void numberToTextUploadMinutes(benchmark::State& state) {
    run(state, uploadMinutes, [](float v) { return numberToText(v); });
}
void fieldTransferCount(benchmark::State& state) {
    run(state, transferCounts, [](double v) { return formatNumericField(countFormat, v); });
}
void fieldByteTotal(benchmark::State& state) {
    run(state, byteTotals, [](std::int32_t v) { return formatNumericField(byteFormat, v); });
}
void fieldAverageRate(benchmark::State& state) {
    run(state, averageRates, [](double v) { return formatNumericField(rateFormat, v); });
}
void fieldUploadMinutes(benchmark::State& state) {
    run(state, uploadMinutes, [](float v) { return formatNumericField(minutesFormat, v); });
}

BENCHMARK(numberToTextTransferCount);
BENCHMARK(numberToTextByteTotal);
BENCHMARK(numberToTextAverageRate);
BENCHMARK(numberToTextUploadMinutes);
BENCHMARK(fieldTransferCount);
BENCHMARK(fieldByteTotal);
BENCHMARK(fieldAverageRate);
BENCHMARK(fieldUploadMinutes);

}  // namespace
}  // namespace talwnd
