#pragma once
// A property every fuzz target states about its input: when it does not
// hold, the run stops with a crash that the fuzzer records with the input.

#include <cstdio>
#include <cstdlib>

namespace talwnd::fuzz {

inline void require(bool holds, const char* property) {
    if (holds) return;
    std::fprintf(stderr, "property violated: %s\n", property);
    std::abort();
}

}  // namespace talwnd::fuzz
