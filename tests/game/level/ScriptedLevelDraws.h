#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "platform/util/RandomSource.h"
#include "platform/util/ScriptedRandom.h"

namespace leveltest {

// Switches the level-generation stream to the given draws (repeated from the start when used up)
// for the scope, and counts them.
class ScriptedLevelDraws {
public:
    explicit ScriptedLevelDraws(std::vector<double> draws)
        : mDraws(std::make_shared<platform::ScriptedRandom>(std::move(draws))) {
        platform::RandomSource::shared().script(platform::RandomSource::Stream::LevelGeneration, mDraws);
    }
    ~ScriptedLevelDraws() { platform::RandomSource::shared().script(platform::RandomSource::Stream::LevelGeneration, nullptr); }
    ScriptedLevelDraws(const ScriptedLevelDraws&) = delete;
    ScriptedLevelDraws& operator=(const ScriptedLevelDraws&) = delete;

    std::size_t count() const noexcept { return mDraws->drawCount(); }

private:
    std::shared_ptr<platform::ScriptedRandom> mDraws;
};

}  // namespace leveltest
