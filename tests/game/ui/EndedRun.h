#pragma once

#include "game/app/GameEvent.h"
#include "game/level/GrownManagerVO.h"
#include "game/level/GrownVO.h"
#include "game/play/PlayVO.h"
#include "services/save/GameRecordVO.h"

namespace paneltest {

// A run as the end of a run leaves it: the score, the record flags, the tier record and the player
// record. The records must have been made (GameRecordVO and GrownManagerVO init).
struct EndedRun {
    int score = 0;
    int lastScore = 0;
    bool isNewRecord = false;
    bool isNewRecordToday = false;
    bool isDownLevel = false;
    int fromLV = 0;
    // Runs the tier has been counted, after this one.
    int lv = 1;
    int playTime = 1;
    int bestScore = 0;
    int bestScoreToday = 0;

    // Sets the records and the run state by hand, then has the run state raise E_GAME_END.
    void end() const {
        auto& record = *services::GameRecordVO::getInstance();
        record.setPlayTime(playTime);
        record.setBestScore(bestScore);
        record.setBestScoreToday(bestScoreToday);
        auto& play = *game::PlayVO::getInstance();
        play.setPassCount(score);
        play.isNewRecord = isNewRecord;
        play.isNewRecordToday = isNewRecordToday;
        play.grownVO.emplace(score, lastScore);
        play.grownVO->isDownLevel = isDownLevel;
        play.grownVO->fromLV = fromLV;
        auto& tiers = game::GrownManagerVO::required();
        while (tiers.getExp(play.grownVO->type()) < lv) tiers.addExp(play.grownVO->type());
        play.dispatchEventWith(game::GameEvent::E_GAME_END);
    }
};

}  // namespace paneltest
