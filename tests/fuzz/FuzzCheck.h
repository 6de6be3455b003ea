#pragma once

#include <cstdio>
#include <cstdlib>

namespace fuzzsupport {

// Stops the run with the broken rule on standard error, so that the fuzzer keeps the input.
inline void check(bool condition, const char* brokenRule) {
    if (condition) return;
    std::fprintf(stderr, "broken rule: %s\n", brokenRule);
    std::abort();
}

}  // namespace fuzzsupport
