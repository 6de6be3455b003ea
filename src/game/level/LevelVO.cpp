/*
 * Keeps one level sequencer for the process, built on first use, and feeds a run point by point.
 * getLevelMark walks the current part and calls genNewPart at its end. genNewPart picks a start
 * part or a random unused candidate string by the difficulty the grown manager gives for the part
 * number. reset runs before each run.
 */
#include "game/level/LevelVO.h"

#include <algorithm>

#include "diagnostics/log/Glog.h"
#include "game/level/GrownManagerVO.h"
#include "game/play/PlayVO.h"
#include "platform/util/NumberConversion.h"
#include "platform/util/RandomSource.h"

namespace game {

namespace {

std::unique_ptr<LevelVO>& instance() {
    static std::unique_ptr<LevelVO> sequencer;
    return sequencer;
}

double draw() { return platform::RandomSource::shared().next(platform::RandomSource::Stream::LevelGeneration); }

template <class List>
void append(std::vector<std::string_view>& candidates, const List& list) {
    for (const std::string_view candidate : list) candidates.push_back(candidate);
}

}  // namespace

LevelVO& LevelVO::getInstance() {
    if (!instance()) instance() = std::make_unique<LevelVO>();
    return *instance();
}

void LevelVO::resetForTesting() noexcept { instance().reset(); }

LevelVO::LevelVO() : START_LEVEL_1(partOf(LEVEL_0_3)) {
    START_LEVEL_ARR.push_back(START_LEVEL_1);
    // The second start part draws before the third, both from the level stream, so reseeding
    // before the first getInstance fixes both choices.
    START_LEVEL_ARR.push_back(START_LEVEL_2());
    START_LEVEL_ARR.push_back(START_LEVEL_3());
}

std::shared_ptr<LevelPart> LevelVO::START_LEVEL_2() { return partOf(draw() > 0.5 ? LEVEL_0_1 : LEVEL_0_2); }

std::shared_ptr<LevelPart> LevelVO::START_LEVEL_3() {
    return partOf(draw() > 0.5 ? LEVEL_START_3_A : LEVEL_START_3_B);
}

std::shared_ptr<LevelPart> LevelVO::partOf(std::string_view levelString) {
    return std::make_shared<LevelPart>(std::string(levelString), PART_LENGTH, LevelPart::MODE_MOVE);
}

void LevelVO::reset() {
    currentPartNO = PlayVO::getInstance()->getStartPartNO();
    currentNOinPart = 0;
    currentUsedPart.clear();
    diagnostics::Glog::start();
    // Cleared so that the first getLevelMark chooses a part for the new start part number.
    rPart = nullptr;
}

std::shared_ptr<LevelPoint> LevelVO::getLevelMark() {
    if (!rPart) rPart = genNewPart();
    std::shared_ptr<LevelPoint> point = rPart->getPointByNO(currentNOinPart);
    if (!point) point = std::make_shared<LevelPoint>(LevelPart::FILLER_POINT);
    ++currentNOinPart;
    if (currentNOinPart >= rPart->length) {
        currentNOinPart = 0;
        ++currentPartNO;
        // The next part is chosen here, at the part number just raised, and not on the next call.
        rPart = genNewPart();
    }
    return point;
}

std::shared_ptr<LevelPart> LevelVO::genNewPart() {
    // This is checked before filtering, so at most three strings are avoided when a part is
    // picked.
    if (currentUsedPart.size() > RESET_CYCLE_COUNT) currentUsedPart.clear();
    const double difficulty = GrownManagerVO::required().getDifficulty(currentPartNO);
    const bool hasStartPart = currentPartNO >= 0 && static_cast<std::size_t>(currentPartNO) < START_LEVEL_ARR.size();
    // The start parts are shared objects, so their points keep, in every run, the lanes drawn when
    // the sequencer was built.
    if (difficulty <= 0 && hasStartPart) return START_LEVEL_ARR[static_cast<std::size_t>(currentPartNO)];
    std::vector<std::string_view> kept = candidatesFor(difficulty);
    std::erase_if(kept, [this](std::string_view candidate) {
        return std::find(currentUsedPart.begin(), currentUsedPart.end(), candidate) != currentUsedPart.end();
    });
    if (kept.empty()) {
        currentUsedPart.clear();
        // Nothing is left when every candidate is used, when the difficulty is above 1 or when it
        // is not a number. The used list then starts over and the first hard string is taken
        // without being recorded.
        return partOf(HARD_ARR_3.front());
    }
    const std::string_view chosen =
        kept[static_cast<std::size_t>(platform::toInt32(draw() * static_cast<double>(kept.size())))];
    currentUsedPart.emplace_back(chosen);
    // Each pick parses the string anew, so its points draw fresh lanes and power-ups.
    return partOf(chosen);
}

// The candidate strings of a difficulty; none above 1 (or for a difficulty that is not a number).
std::vector<std::string_view> LevelVO::candidatesFor(double difficulty) const {
    std::vector<std::string_view> candidates;
    if (difficulty <= 0) {
        append(candidates, HARD_ARR_1);
        append(candidates, HARD_ARR_1);
    } else if (difficulty <= 0.3) {
        append(candidates, HARD_ARR_1);
        append(candidates, HARD_ARR_2);
    } else if (difficulty <= 0.6) {
        append(candidates, HARD_ARR_1);
        append(candidates, HARD_ARR_2);
        append(candidates, HARD_ARR_3);
    } else if (difficulty <= 1) {
        append(candidates, HARD_ARR_2);
        append(candidates, HARD_ARR_3);
    }
    return candidates;
}

}  // namespace game
