/*
 * Validates the scripted draws once at construction, then hands them out in a cycle through next,
 * counting every draw so a test can check how many were used.
 */
#include "platform/util/ScriptedRandom.h"

#include <algorithm>
#include <utility>

#include "platform/util/Error.h"

namespace platform {

ScriptedRandom::ScriptedRandom(std::vector<double> draws) : mDraws(std::move(draws)) {
    if (mDraws.empty()) throw ArgumentError("Scripted random draws must not be empty");
    const bool inRange = std::all_of(mDraws.begin(), mDraws.end(), [](double draw) { return draw >= 0.0 && draw < 1.0; });
    if (!inRange) throw ArgumentError("Scripted random draws must lie in [0, 1)");
}

ScriptedRandom::ScriptedRandom(double constant) : ScriptedRandom(std::vector<double>{constant}) {}

// The count grows without reset and its remainder picks the place: with draws {0.1, 0.5}, calls
// return 0.1, 0.5, 0.1.
double ScriptedRandom::next() noexcept { return mDraws[mDrawCount++ % mDraws.size()]; }

}  // namespace platform
