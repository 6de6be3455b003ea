/*
 * Places a score in C_ARR, taking the last entry whose start is at or below it. It then derives
 * how many points the next entry needs, an interpolated beat number, and whether the score has
 * fallen back from a tier reached by the last score. The persisted counts in GrownManagerVO are
 * read for the fall-back margin and the level, and dataAddLV adds to them.
 */
#include "game/level/GrownVO.h"

#include "game/level/GrownManagerVO.h"
#include "platform/util/NumberConversion.h"

namespace game {

namespace {

// Scores up to this never fall back.
constexpr int HIGHEST_SCORE_WITHOUT_FALL_BACK = 39;
// A tier counted more than this often allows a few points of margin before falling back.
constexpr int COUNT_BEFORE_MARGIN = 9;
constexpr int FALL_BACK_MARGIN = 3;

}  // namespace

GrownVO::GrownVO(int score, int lastScore) : score(score), lastScore(lastScore) {
    for (const TierInfo& tier : C_ARR) {
        // The last match wins, so currentInfo is the last entry whose start is at or below score.
        if (score >= tier.start) currentInfo = &tier;
    }
    if (score <= HIGHEST_SCORE_WITHOUT_FALL_BACK) return;
    const int margin = GrownManagerVO::required().getExp(type()) > COUNT_BEFORE_MARGIN ? FALL_BACK_MARGIN : 0;
    // For example, with a start of 50 and a count above 9, the margin is 3: a last score of 60
    // with a score of 52 falls back, while 54 does not.
    isDownLevel = lastScore >= currentInfo->start && score <= currentInfo->start + margin;
}

bool GrownVO::isSavePoint(int score) noexcept {
    // Entry 0 is skipped, so the first tier's start never counts as a save point.
    for (std::size_t tier = 1; tier < C_ARR.size(); ++tier) {
        if (score == C_ARR[tier].start) return true;
    }
    return false;
}

int GrownVO::lv() const { return GrownManagerVO::required().getExp(type()); }

int GrownVO::nextNeed() const noexcept {
    const TierInfo* next = getNextInfo();
    return next ? next->start - score : -1;
}

int GrownVO::beatNum() const noexcept {
    const TierInfo* next = getNextInfo();
    if (!next) return currentInfo->baseBeat;
    const double span = next->start - currentInfo->start;
    // This is linear interpolation. With starts 40 and 60 and a score of 50, nextNeed is 10,
    // reached is 0.5, and the beat lies halfway between the two base beats.
    const double reached = 1.0 - nextNeed() / span;
    return platform::toInt32(currentInfo->baseBeat + reached * (next->baseBeat - currentInfo->baseBeat));
}

void GrownVO::downLevel() noexcept { currentInfo = getPreInfo(); }

void GrownVO::dataAddLV() {
    // fromLV keeps the count from before the increment.
    fromLV = lv();
    GrownManagerVO::required().addExp(type());
}

std::size_t GrownVO::index() const noexcept { return static_cast<std::size_t>(currentInfo - C_ARR.data()); }

const GrownVO::TierInfo* GrownVO::getNextInfo() const noexcept {
    const std::size_t next = index() + 1;
    return next < C_ARR.size() ? &C_ARR[next] : nullptr;
}

const GrownVO::TierInfo* GrownVO::getPreInfo() const noexcept {
    const std::size_t at = index();
    // The index is clamped at 0, so falling back from the first entry stays there.
    return &C_ARR[at == 0 ? 0 : at - 1];
}

}  // namespace game
