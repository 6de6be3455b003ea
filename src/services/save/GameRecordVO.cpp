/*
 * Stores the player record as named params of the base value object, with a typed getter and
 * setter for each key. update gives the player an id, clears the rate flag when the stored version
 * differs from the app's, hands the id to the ranking client and starts the new day. Among the
 * setters, only setTotalScore raises UPDATE; the others just store their value.
 */
#include "services/save/GameRecordVO.h"

#include <utility>

#include "config/app/Constants.h"
#include "services/ranking/YxHome.h"
#include "services/save/GUID.h"
#include "services/save/GameRecordVOInit.h"

namespace services {

namespace {

std::shared_ptr<GameRecordVO>& instance() {
    static std::shared_ptr<GameRecordVO> vo;
    return vo;
}

// Compares only the day, month and year fields, so 23:59 and 00:01 of the next day count as
// different days.
bool isSameLocalDay(const platform::Date& a, const platform::Date& b) {
    return a.getDate() == b.getDate() && a.getMonth() == b.getMonth() && a.getFullYear() == b.getFullYear();
}

}  // namespace

std::shared_ptr<GameRecordVO> GameRecordVO::init(const platform::Value& data) {
    // A nullish value means no saved record, so the defaults are used; they hold no id.
    instance() = make<GameRecordVO>(data.isNullish() ? GameRecordVOInit::data() : data);
    return instance();
}

const std::shared_ptr<GameRecordVO>& GameRecordVO::getInstance() noexcept { return instance(); }

GameRecordVO::GameRecordVO(platform::Value data) : WolpVO(std::string(NAME), std::move(data)) {}

void GameRecordVO::update() {
    giveIdIfMissing();
    // The stored version is only compared here, never rewritten. A record whose version differs
    // from Constants::VERSION loses its rate flag on every update until the version is set.
    if (version() != config::Constants::VERSION) setIsRate(false);
    // The id is final at this point because giveIdIfMissing ran first.
    YxHome::getInstance().init(mGUID());
    startNewDay(platform::Date());
}

// An id once made and stored is kept: the analytics and ranking services know the player by it.
void GameRecordVO::giveIdIfMissing() {
    const platform::Value stored = getParam("mGUID");
    // A missing, null or empty id gets a new one; any other stored text is kept unchanged.
    if (stored.isNullish() || stored.toString().empty()) setMGUID(GUID::create());
    // This flag is cleared on every update, not only when an id was made.
    setIsFirstTime(false);
}

void GameRecordVO::startNewDay(const platform::Date& now) {
    // The comparison uses the stored date before it is overwritten. With the defaults'
    // lastPlayDate of 0, the first start always clears the day's best score.
    if (!isSameLocalDay(now, lastPlayDate())) setBestScoreToday(0);
    setLastPlayDate(now);
}

bool GameRecordVO::isFirstTime() const { return getParam("isFirstTime").toBoolean(); }
void GameRecordVO::setIsFirstTime(bool value) { setParam("isFirstTime", value); }

std::string GameRecordVO::version() const { return getParam("version").toString(); }
void GameRecordVO::setVersion(const std::string& value) { setParam("version", value); }

int GameRecordVO::bestScore() const { return getParam("bestScore").toInt(); }
void GameRecordVO::setBestScore(int value) { setParam("bestScore", value); }

int GameRecordVO::bestScoreToday() const { return getParam("bestScoreToday").toInt(); }
void GameRecordVO::setBestScoreToday(int value) { setParam("bestScoreToday", value); }

int GameRecordVO::lastScore() const { return getParam("lastScore").toInt(); }
void GameRecordVO::setLastScore(int value) { setParam("lastScore", value); }

platform::Date GameRecordVO::lastPlayDate() const { return platform::Date(getParam("lastPlayDate").toNumber()); }
void GameRecordVO::setLastPlayDate(const platform::Date& value) { setParam("lastPlayDate", value.getTime()); }

int GameRecordVO::playTime() const { return getParam("playTime").toInt(); }
void GameRecordVO::setPlayTime(int value) { setParam("playTime", value); }

int GameRecordVO::totalScore() const { return getParam("totalScore").toInt(); }
void GameRecordVO::setTotalScore(int value) {
    setParam("totalScore", value);
    // UPDATE is raised after the value is stored, so listeners read the new total.
    dispatchEventWith(UPDATE);
}

bool GameRecordVO::isRate() const { return getParam("isRate").toBoolean(); }
void GameRecordVO::setIsRate(bool value) { setParam("isRate", value); }

std::string GameRecordVO::mGUID() const { return getParam("mGUID").toString(); }
void GameRecordVO::setMGUID(const std::string& value) { setParam("mGUID", value); }

// The test is strictly above 499: 500 counts and 499 does not.
bool GameRecordVO::isCoreUser() const { return playTime() > 499; }

}  // namespace services
