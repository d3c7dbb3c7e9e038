#pragma once
// A small xorshift generator for tests: the same numbers on every machine.

#include <cstdint>

namespace talwnd::testing {

struct Random {
    std::uint64_t state;
    std::uint64_t next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
    std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(next() % n); }
    bool oneIn(std::uint32_t n) { return below(n) == 0; }
};

}  // namespace talwnd::testing
