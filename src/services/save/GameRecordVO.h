#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/util/Date.h"
#include "platform/util/Value.h"
#include "services/save/WolpVO.h"

namespace services {

// The player record: scores, finished runs, the time of the last start, the player id and two
// flags. Building it (update) gives the player an id if the record holds none, clears the day's
// best score on the first start of a new calendar day (local time) and stamps the start time.
// Setting totalScore raises UPDATE. One instance, made by init at start-up.
class GameRecordVO : public WolpVO {
public:
    static constexpr std::string_view NAME = "GameRecordVO";
    static constexpr std::string_view UPDATE = "UPDATE";

    // Makes the instance over the stored data, or over new defaults (GameRecordVOInit) for null.
    static std::shared_ptr<GameRecordVO> init(const platform::Value& data);
    // The instance; null before init.
    static const std::shared_ptr<GameRecordVO>& getInstance() noexcept;

    explicit GameRecordVO(platform::Value data);

    // Integers read as 32-bit integers (missing: 0), flags as Booleans (missing: false), texts as
    // strings (missing: "null"); the last play date from its milliseconds (missing: 1970).
    bool isFirstTime() const;
    void setIsFirstTime(bool value);
    std::string version() const;
    void setVersion(const std::string& value);
    int bestScore() const;
    void setBestScore(int value);
    int bestScoreToday() const;
    void setBestScoreToday(int value);
    int lastScore() const;
    void setLastScore(int value);
    platform::Date lastPlayDate() const;
    void setLastPlayDate(const platform::Date& value);
    int playTime() const;
    void setPlayTime(int value);
    int totalScore() const;
    // Stores the value, then raises UPDATE.
    void setTotalScore(int value);
    bool isRate() const;
    void setIsRate(bool value);
    std::string mGUID() const;
    void setMGUID(const std::string& value);
    // 500 finished runs or more.
    bool isCoreUser() const;

protected:
    void update() override;

private:
    void giveIdIfMissing();
    void startNewDay(const platform::Date& now);
};

}  // namespace services
