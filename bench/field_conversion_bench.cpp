// Cost per call of turning a log field's text into its number: the byte and
// rate fields as full lines hold them (seven characters, read a word at a
// time), the two-character time fields, and texts that only the full
// conversion takes (blanks inside, exponents, "&H" numbers).

#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <string_view>

#include "log/field_conversion.h"
#include "text/decimal_digits.h"

namespace talwnd {
namespace {

constexpr std::array<std::string_view, 8> byteFields = {"  12345", " 476237", "    382", "1258825",
                                                        "  30656", "   9011", " 143880", "      0"};
constexpr std::array<std::string_view, 8> rateFields = {" 1650.5", " 2172.9", " 1120.5", "  982.0",
                                                        "12.0125", "   0.95", " 2347.7", "  614.4"};
constexpr std::array<std::string_view, 8> timeFields = {" 7", "05", "13", " 0", "59", " 2", "26", "10"};
constexpr std::array<std::string_view, 8> otherFields = {" 1 2 3 4", "1.5E3", "&H7FFF", "-  5", "12E", "562E-34",
                                                         "0.01207", "  1D+2"};

template <typename Texts>
void convertEach(benchmark::State& state, const Texts& texts) {
    std::size_t at = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(convertField(texts[at]));
        at = (at + 1) % texts.size();
    }
}

void convertByteField(benchmark::State& state) { convertEach(state, byteFields); }
void convertRateField(benchmark::State& state) { convertEach(state, rateFields); }
void convertTimeField(benchmark::State& state) { convertEach(state, timeFields); }
void convertOtherField(benchmark::State& state) { convertEach(state, otherFields); }

BENCHMARK(convertByteField);
BENCHMARK(convertRateField);
BENCHMARK(convertTimeField);
BENCHMARK(convertOtherField);

// The 16-digit decimal forms that every number text starts from.
constexpr std::array<double, 8> figures = {1650.5, 9087673, 2196100366926.0, 1649.9980434, 0.95,
                                           20532236, 3004.9285714285716, 1e-5};

void decimalDigitsOfFigures(benchmark::State& state) {
    std::size_t at = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(decimalDigits(figures[at]));
        at = (at + 1) % figures.size();
    }
}
BENCHMARK(decimalDigitsOfFigures);

}  // namespace
}  // namespace talwnd
