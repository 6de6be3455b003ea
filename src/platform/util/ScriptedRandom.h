#pragma once

#include <cstddef>
#include <vector>

namespace platform {

// Draws given in advance, for tests and scripted headless runs: a list of numbers handed out in
// order and then again from the start, or one number handed out every time. Counts what it handed
// out. Every number must lie in [0, 1), as the draws of RandomSource do.
class ScriptedRandom {
public:
    // ArgumentError for an empty list or a number outside [0, 1).
    explicit ScriptedRandom(std::vector<double> draws);
    explicit ScriptedRandom(double constant);

    double next() noexcept;
    // How many numbers have been handed out.
    std::size_t drawCount() const noexcept { return mDrawCount; }

private:
    std::vector<double> mDraws;
    std::size_t mDrawCount = 0;
};

}  // namespace platform
