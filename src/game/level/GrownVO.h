#pragma once

#include <array>

namespace game {

// The tier record of one score: which of the six tiers the score has reached, whether the run
// falls back one tier, where a run restarting from the tier begins, and the tier's beat
// percentage. Made per use; tier counts come from the GrownManagerVO instance.
class GrownVO {
public:
    // One tier of the table.
    struct TierInfo {
        // The score that reaches the tier.
        int start;
        int type;
        // The part and score a run restarting from the tier begins with.
        int startPartNO;
        int startScore;
        int baseBeat;
    };

    static constexpr TierInfo C1{0, 1, 0, 0, 0};
    static constexpr TierInfo C2{20, 2, 2, 20, 20};
    static constexpr TierInfo C3{40, 3, 4, 40, 50};
    static constexpr TierInfo C4{70, 4, 7, 70, 75};
    static constexpr TierInfo C5{100, 5, 10, 100, 95};
    static constexpr TierInfo C6{200, 6, 10, 100, 99};
    static constexpr std::array<TierInfo, 6> C_ARR{C1, C2, C3, C4, C5, C6};

    // Finds the highest tier the score has reached (the first tier for a negative score) and
    // decides the fall-back: a score of 40 or more falls back when the stored last score had
    // reached the tier's start and the score passed it by nothing, or by at most three once the
    // tier has been counted ten times.
    GrownVO(int score, int lastScore);

    // A score at which the run reaches a tier above the first: 20, 40, 70, 100 or 200.
    static bool isSavePoint(int score) noexcept;

    int type() const noexcept { return currentInfo->type; }
    int startPartNO() const noexcept { return currentInfo->startPartNO; }
    int startScore() const noexcept { return currentInfo->startScore; }
    // How often the tier has been counted.
    int lv() const;
    // Points still missing to the next tier; -1 in the last tier.
    int nextNeed() const noexcept;
    // The tier's beat percentage: the base beats interpolated between this tier's start and the
    // next one's.
    int beatNum() const noexcept;
    // Goes down to the previous tier (the first stays the first).
    void downLevel() noexcept;
    // Counts this run for the tier, remembering the count before in fromLV.
    void dataAddLV();

    int score;
    int lastScore;
    const TierInfo* currentInfo = &C_ARR.front();
    bool isDownLevel = false;
    int fromLV = 0;

private:
    std::size_t index() const noexcept;
    const TierInfo* getNextInfo() const noexcept;
    const TierInfo* getPreInfo() const noexcept;
};

}  // namespace game
