#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string_view>

#include "engine/animation/Transitions.h"
#include "engine/events/EventDispatcher.h"
#include "game/level/GrownVO.h"

namespace game {

// The state of the current run and the play tunables: the score (every setting of it raises
// "UPDATE"), the obstacle group, the character's movement constants, the obstacles' speed and pace
// by group and stored speed factor, and what the end of a run leaves for the end panel (the record
// flags and the tier record). One instance per process.
class PlayVO : public vovuvuzo::EventDispatcher {
public:
    // Frames from a hit to the end of the run.
    static constexpr int STOP_AFTER_HIT = 90;
    static constexpr std::string_view UPDATE = "UPDATE";
    // Gap half-heights of automatic spacing, by part number (the last for every later part).
    static constexpr std::array<int, 11> autoSpacingHeights{80, 80, 80, 80, 80, 80, 70, 70, 60, 60, 50};
    // Divisors of the obstacle speed, by group (the last for every later group).
    static constexpr std::array<double, 2> blockSpeed_X_Factors{1.2, 1.0};
    // Factors of the spawn pace, by group (the last for every later group).
    static constexpr std::array<double, 22> paceFactors{1.2,  1,   0.9, 0.8,  0.7, 0.65, 0.7, 0.65, 0.55, 0.55, 0.6,
                                                        0.5, 0.5, 0.55, 0.5, 0.55, 0.5, 0.55, 0.5, 0.55, 0.5, 0.5};
    // The speed factor in percent that replaces a stored one of 0 or below.
    static constexpr int DEFAULT_GAME_GLOBAL_FACTOR = 120;

    // The instance, made on the first call.
    static const std::shared_ptr<PlayVO>& getInstance();

    PlayVO();

    int passCount() const noexcept { return mPassCount; }
    // Stores the score and raises "UPDATE", also when it does not change.
    void setPassCount(int value);

    // The stored speed factor as a ratio (1.2 by default).
    double gameFactor() const;
    double block_speed() const noexcept { return -3.6; }
    int block_pace() const noexcept { return 88; }
    // The obstacles' speed in points per frame in the current group.
    double blockSpeed_X() const;
    // The frames between two obstacles in the current group.
    int blockPace() const;
    // Frames added to the pace after the final obstacle of a group.
    int block_group_interval() const noexcept { return 90; }
    // Whether the end panel offers the player-group panel: only in a Chinese locale, to players with
    // more than 199 runs or who reached one of the two highest tiers.
    bool isShowQGroup() const;

    // Prepares a new run: the start group and the start score of the tier.
    void reset();
    // One obstacle was passed: the score, then a checkpoint, then the pass event and sound.
    void newPass();
    // A run starts moving.
    void startNewGame();
    // The group and the score the next run starts with (the test switches override them).
    int getStartPartNO();
    int getStartPassCount();
    // The step of frame n of a movement sequence, in points.
    double getMoveSequence(int n) const;

    // The run has ended: updates the player record, the best runs of this machine, analytics,
    // leaderboard, tier counts, music and ads, and raises E_GAME_END.
    void endGame();
    // The end panel finished its sequence: from the tenth run on, an interstitial is asked for.
    void gameEndShowOver();

    int blockGroupCount = 0;
    int character_ox = 100;
    int character_oy = 300;
    int character_touch_move = 18;
    int character_magnet_speed = 10;
    int chicken_move_num = 6;
    int block_speed_y = 5;
    bool isNewRecord = false;
    bool isNewRecordToday = false;
    // The tier record of the run: made from the stored last score on first use, replaced by endGame.
    std::optional<GrownVO> grownVO;
    vovuvuzo::TransitionFunction moveSequence;

private:
    GrownVO& tierRecord();

    int mPassCount = 0;
};

}  // namespace game
