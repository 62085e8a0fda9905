#pragma once
// What every fuzz target holds its code to beyond "no sanitizer report": a broken promise
// prints what was promised and aborts, so libFuzzer keeps the input that broke it.
#include <cstdio>
#include <cstdlib>

namespace hw::fuzz {

inline void require(bool holds, const char* promise) {
    if (holds) return;
    std::fprintf(stderr, "broken promise: %s\n", promise);
    std::abort();
}

} // namespace hw::fuzz
