/*
 * Holds the run's score and group and derives the play tunables from the stored speed factor and
 * the per-group tables. The player record and stored settings are reached through helpers that
 * throw IllegalOperationError while their instances are absent. Runs start from the tier record,
 * and endGame scores the finished run into the player record and game services. endGame then
 * replaces the tier record.
 */
#include "game/play/PlayVO.h"

#include <algorithm>
#include <cmath>

#include "config/app/ConstantsGame.h"
#include "game/app/GameEvent.h"
#include "game/app/GameServices.h"
#include "game/level/GrownManagerVO.h"
#include "platform/util/Date.h"
#include "platform/util/Error.h"
#include "platform/util/NumberConversion.h"
#include "services/save/BestRuns.h"
#include "services/save/GameRecordVO.h"
#include "services/save/GameServerVO.h"

namespace game {

namespace {

constexpr int PLAY_TIME_OF_GROUP_PLAYERS = 199;
constexpr int PLAY_TIME_BEFORE_INTERSTITIALS = 9;
constexpr int INTERSTITIAL_REASON_END_OF_RUN = 1;

services::GameRecordVO& playerRecord() {
    const auto& record = services::GameRecordVO::getInstance();
    if (!record) throw platform::IllegalOperationError("[PlayVO] do first: GameVO.init(*)");
    return *record;
}

const services::GameServerVO& storedSettings() {
    const auto& settings = services::GameServerVO::getInstance();
    if (!settings) throw platform::IllegalOperationError("[PlayVO] do first: GameVO.init(*)");
    return *settings;
}

// The table's entry for the group; the last entry for every later group.
template <class Table>
double entryFor(const Table& table, int group) {
    // The group is clamped into the table: with the 22 pace factors, group 30 reads index 21 (0.5)
    // and a negative group reads index 0.
    return table[static_cast<std::size_t>(std::clamp(group, 0, static_cast<int>(table.size()) - 1))];
}

}  // namespace

const std::shared_ptr<PlayVO>& PlayVO::getInstance() {
    static const std::shared_ptr<PlayVO> instance = std::make_shared<PlayVO>();
    return instance;
}

PlayVO::PlayVO() : moveSequence(vovuvuzo::Transitions::getTransition(vovuvuzo::Transitions::EASE_IN)) {}

void PlayVO::setPassCount(int value) {
    mPassCount = value;
    dispatchEventWith(UPDATE);
}

double PlayVO::gameFactor() const {
    const int stored = storedSettings().game_global_factor();
    // A stored 150 gives 1.5; a stored 0 or below gives 120 / 100 = 1.2.
    return (stored > 0 ? stored : DEFAULT_GAME_GLOBAL_FACTOR) / 100.0;
}

double PlayVO::blockSpeed_X() const {
    // Group 0: -3.6 × 1.2 / 1.2 = -3.6; group 1 and later: -3.6 × 1.2 / 1.0 = -4.32.
    return block_speed() * gameFactor() / entryFor(blockSpeed_X_Factors, blockGroupCount);
}

int PlayVO::blockPace() const {
    // Group 0: 1.2 × (88 / 1.2) = 88; group 1: 1 × 73.33… truncates to 73 frames.
    return platform::toInt32(std::trunc(entryFor(paceFactors, blockGroupCount) * (block_pace() / gameFactor())));
}

bool PlayVO::isShowQGroup() const {
    if (!config::ConstantsGame::isCN) return false;
    if (playerRecord().playTime() > PLAY_TIME_OF_GROUP_PLAYERS) return true;
    return GrownManagerVO::required().isMaster();
}

void PlayVO::reset() {
    blockGroupCount = getStartPartNO();
    setPassCount(getStartPassCount());
}

void PlayVO::newPass() {
    setPassCount(passCount() + 1);
    // The score is raised before these events, so their listeners see the new count.
    if (GrownVO::isSavePoint(passCount())) dispatchEventWith(GameEvent::E_GAME_CHECKPOINT);
    dispatchEventWith(GameEvent::E_GAME_PASS_BLOCK);
    GameServices::current().playPass();
}

void PlayVO::startNewGame() { GameServices::current().hideBanner(); }

int PlayVO::getStartPartNO() {
    if (config::ConstantsGame::TEST_START_PART != -1) return config::ConstantsGame::TEST_START_PART;
    return tierRecord().startPartNO();
}

int PlayVO::getStartPassCount() {
    if (config::ConstantsGame::TEST_START_SCORE != -1) return config::ConstantsGame::TEST_START_SCORE;
    return tierRecord().startScore();
}

double PlayVO::getMoveSequence(int n) const {
    // The fraction n / chicken_move_num is passed through the ease-in transition, scaled by half
    // of character_touch_move (9), then truncated toward zero.
    return std::trunc(moveSequence(static_cast<double>(n) / chicken_move_num) * character_touch_move * 0.5);
}

void PlayVO::endGame() {
    services::GameRecordVO& record = playerRecord();
    GameServices& services = GameServices::current();
    const int score = passCount();
    // Both flags compare against the bests before this run updates them.
    isNewRecord = score > record.bestScore();
    isNewRecordToday = score > record.bestScoreToday();
    // Saturating adds keep the totals from overflowing.
    record.setTotalScore(platform::addSaturated(record.totalScore(), score));
    record.setPlayTime(platform::addSaturated(record.playTime(), 1));
    services.addPlayInstance(record.playTime(), score, record.totalScore());
    if (isNewRecord) {
        record.setBestScore(score);
        services.submitScore(score);
        services.addBestScoreRecord(record.playTime(), record.bestScore());
    }
    if (isNewRecordToday) record.setBestScoreToday(score);
    if (const auto& bestRuns = services::BestRuns::getInstance()) bestRuns->add(score, platform::Date());
    // The tier record is rebuilt from this score and the previous last score; on a down level the
    // stored last score becomes the lowered tier's start score.
    grownVO.emplace(score, record.lastScore());
    if (grownVO->isDownLevel) {
        grownVO->downLevel();
        record.setLastScore(grownVO->startScore());
    } else {
        record.setLastScore(score);
    }
    grownVO->dataAddLV();
    dispatchEventWith(GameEvent::E_GAME_END);
    services.pauseBgm();
    services.showBanner();
}

void PlayVO::gameEndShowOver() {
    if (playerRecord().playTime() > PLAY_TIME_BEFORE_INTERSTITIALS) {
        GameServices::current().showInterstitial(INTERSTITIAL_REASON_END_OF_RUN);
    }
}

GrownVO& PlayVO::tierRecord() {
    // Made lazily from the stored last score with 0 as its second value, so reset works before any
    // run has ended.
    if (!grownVO) grownVO.emplace(playerRecord().lastScore(), 0);
    return *grownVO;
}

}  // namespace game
