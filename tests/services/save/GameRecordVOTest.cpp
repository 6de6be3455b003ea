/*
 * Checks the two save records. `GameRecordVO` holds player state, and `GameServerVO` holds server
 * settings. Each `init` takes a stored value (null for a first start), applies defaults or bounds,
 * and becomes the instance returned by `getInstance`. The fixture's `ManualTime` fixes "now" so
 * start times and local-day comparisons are exact. Tests cover id creation and persistence through
 * `SaveManager`, the daily best-score reset, typed accessors over the underlying values, the
 * `UPDATE` event, and how server replies and stored settings are bounded.
 */
#include "services/save/GameRecordVO.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "PlayerIdShape.h"
#include "engine/events/Event.h"
#include "platform/util/Value.h"
#include "services/save/GameServerVO.h"
#include "services/save/SaveManager.h"
#include "support/ManualTime.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryStorage.h"

namespace {

using platform::Value;
using services::GameRecordVO;
using services::GameServerVO;

// Pins the local time zone for the scope.
struct PinnedTimeZone {
    // `tzset` makes the C library reread `TZ` at once, so local-date conversions in this scope use
    // the pinned zone.
    explicit PinnedTimeZone(const char* zone) : variable("TZ", zone) { ::tzset(); }
    ~PinnedTimeZone() { ::tzset(); }
    testsupport::ScopedEnvironment variable;
};

struct GameRecordVOTest : ::testing::Test {
    testsupport::ManualTime time;
};

// A null record yields defaults and a fresh id. `isFirstTime` is already false after `init`, and
// `lastPlayDate` is set to the clock's time.
TEST_F(GameRecordVOTest, AFirstStartHoldsTheDefaultsANewIdAndTheStartTime) {
    time.clock().setDate(1.7e12);
    const auto record = GameRecordVO::init(Value::null());
    EXPECT_EQ(GameRecordVO::getInstance(), record);
    EXPECT_FALSE(record->isFirstTime()) << "the id is made once";
    EXPECT_EQ(record->version(), "1.0.0");
    EXPECT_EQ(record->bestScore(), 0);
    EXPECT_EQ(record->bestScoreToday(), 0);
    EXPECT_EQ(record->lastScore(), 0);
    EXPECT_EQ(record->playTime(), 0);
    EXPECT_EQ(record->totalScore(), 0);
    EXPECT_FALSE(record->isRate());
    EXPECT_EQ(record->getParam("location"), Value("en"));
    EXPECT_TRUE(savetest::hasPlayerIdShape(record->mGUID())) << record->mGUID();
    EXPECT_EQ(record->lastPlayDate().getTime(), 1.7e12);
    EXPECT_NE(GameRecordVO::init(Value::null())->mGUID(), record->mGUID()) << "each new player has an id of its own";

    // Server settings from null take the defaults 0, 150 and 120.
    const auto settings = GameServerVO::init(Value::null());
    EXPECT_EQ(GameServerVO::getInstance(), settings);
    EXPECT_EQ(settings->server_version(), 0);
    EXPECT_EQ(settings->inter_interval(), 150);
    EXPECT_EQ(settings->game_global_factor(), 120);
}

// The first manager saves and `finishWrites` before the reset, so the second manager reads the
// written file. A stored id is kept even while the flag says first time, but an empty id is
// replaced.
TEST_F(GameRecordVOTest, ASecondStartKeepsThePlayerIdFromTheRecordFile) {
    testsupport::TemporaryStorage storage;
    services::SaveManager::reset();
    auto& firstRun = services::SaveManager::getInstance();
    const auto first = GameRecordVO::init(firstRun.getLocalFile("GameRecordVO"));
    firstRun.addWolpVO(first, "GameRecordVO");
    firstRun.save();
    firstRun.finishWrites();
    const std::string id = first->mGUID();

    services::SaveManager::reset();
    const auto second = GameRecordVO::init(services::SaveManager::getInstance().getLocalFile("GameRecordVO"));
    EXPECT_EQ(second->mGUID(), id);
    EXPECT_FALSE(second->isFirstTime());
    services::SaveManager::reset();

    const auto legacy = GameRecordVO::init(Value::object({{"isFirstTime", true}, {"mGUID", id}}));
    EXPECT_EQ(legacy->mGUID(), id) << "a stored id is kept even while the flag says first time";
    EXPECT_NE(GameRecordVO::init(Value::object({{"mGUID", ""}}))->mGUID(), "") << "an empty id is replaced";
}

TEST_F(GameRecordVOTest, TheDaysBestScoreIsClearedByTheFirstStartOfAnotherLocalDay) {
    // POSIX `TZ` gives the offset west of UTC, so "XYZ-10" places local time ten hours ahead.
    const PinnedTimeZone tenHoursAhead("XYZ-10");
    // 2024-02-29 23:30 local time is 13:30 UTC.
    const double lateOnLeapDay = 1709213400000;
    // Traced against 23:30 local on Feb 29: minus 20 hours is 03:30 the same day, so 77 is kept.
    // Plus one hour is 00:30 local on Mar 1, still the same UTC day, yet it clears, which shows
    // local days decide. 31 days back is Jan 29, and 1461 days back is Feb 29 four years earlier.
    constexpr double HOUR = 3600000;
    constexpr double DAY = 24 * HOUR;
    const struct {
        const char* situation;
        double stored;
        double now;
        int expectedBest;
    } cases[] = {
        {"same local day, earlier hour", lateOnLeapDay - 20 * HOUR, lateOnLeapDay, 77},
        {"same UTC day, next local day", lateOnLeapDay, lateOnLeapDay + HOUR, 0},
        {"another day of the month", lateOnLeapDay - 2 * DAY, lateOnLeapDay, 0},
        {"same day, another month", lateOnLeapDay - 31 * DAY, lateOnLeapDay, 0},
        {"same day and month, another year", lateOnLeapDay - 1461 * DAY, lateOnLeapDay, 0},
        {"clock set back a day", lateOnLeapDay + DAY, lateOnLeapDay, 0},
        {"stored 0, a new record", 0, lateOnLeapDay, 0},
    };
    for (const auto& [situation, stored, now, expectedBest] : cases) {
        time.clock().setDate(now);
        const auto record = GameRecordVO::init(
            Value::object({{"bestScoreToday", 77}, {"lastPlayDate", stored}, {"mGUID", "ID"}}));
        EXPECT_EQ(record->bestScoreToday(), expectedBest) << situation;
        // Whatever the stored date, the record ends holding the start time.
        EXPECT_EQ(record->lastPlayDate().getTime(), now) << situation << ": the start time is stored";
    }
}

// Play time 499 is not a core user and 500 is. A score of 12.9 reads as 12, missing keys read 0 or
// "null" without being added, and only `setTotalScore` raises `UPDATE`.
TEST_F(GameRecordVOTest, AccessorsConvertWhatTheRecordHolds) {
    const auto record = GameRecordVO::init(Value::object({{"mGUID", "ID"}, {"playTime", 499}, {"bestScore", 12.9}}));
    EXPECT_FALSE(record->isCoreUser());
    record->setPlayTime(500);
    EXPECT_TRUE(record->isCoreUser());
    EXPECT_EQ(record->bestScore(), 12) << "an int accessor drops the fraction";
    EXPECT_EQ(record->lastScore(), 0) << "a missing int reads 0";
    EXPECT_EQ(record->version(), "null") << "a missing text reads \"null\"";
    EXPECT_EQ(record->getParam("lastScore"), Value::null()) << "nothing adds missing keys";

    int updates = 0;
    record->addEventListener(GameRecordVO::UPDATE, vovuvuzo::EventListener::of([&] { ++updates; }));
    record->setTotalScore(40);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(record->totalScore(), 40);
    record->setBestScore(41);
    EXPECT_EQ(updates, 1) << "only totalScore raises UPDATE";
}

// An unknown key is not added, 90.7 reads as 90, and a non-object reply changes nothing. An empty
// stored object reads `inter_interval` as 0, not the default 150.
TEST(GameServerVOTest, TheServerUpdatesOnlyKeysTheSettingsHold) {
    const auto settings = GameServerVO::init(Value::null());
    settings->updateFromServer(Value::object({{"inter_interval", 90}, {"unknown_key", 1}}));
    EXPECT_EQ(settings->inter_interval(), 90);
    EXPECT_FALSE(settings->isExist("unknown_key"));
    settings->updateFromServer(Value::object({{"game_global_factor", 90.7}}));
    EXPECT_EQ(settings->game_global_factor(), 90) << "stored as given, read as an integer";
    settings->updateFromServer(Value("not an object"));
    EXPECT_EQ(settings->server_version(), 0);
    EXPECT_EQ(GameServerVO::init(Value::object())->inter_interval(), 0) << "a stored record without the key";
}

// Whole numbers from 0 to 2147483647 read back exactly. Larger, negative or fractional values read
// 0.
TEST(GameServerVOTest, AStoredVersionReadsBackExactlyAndOneOutsideTheVersionsAsZero) {
    const struct {
        Value stored;
        int version;
    } cases[] = {
        {Value(7), 7},         {Value(2147483647.0), 2147483647}, {Value(2147483648.0), 0}, {Value(4294967297.0), 0},
        {Value(-1), 0},        {Value(0.5), 0},                   {Value(2.5), 0},          {Value::null(), 0},
    };
    for (const auto& [stored, version] : cases) {
        SCOPED_TRACE(stored.toNumber());
        EXPECT_EQ(GameServerVO::init(Value::object({{"server_version", stored}}))->server_version(), version);
    }
}

// `inter_interval` clamps to 0 at the bottom and 2147483647 at the top. `game_global_factor` reads
// 20 as 50 and 1e12 as 300, but -7 reads unchanged.
TEST(GameServerVOTest, StoredSettingsObeyTheBoundsOfAReply) {
    const struct {
        const char* key;
        double stored;
        int read;
    } cases[] = {
        {"inter_interval", -1, 0},
        {"inter_interval", 0, 0},
        {"inter_interval", 5, 5},
        {"inter_interval", 1e12, 2147483647},
        {"game_global_factor", 20, 50},
        {"game_global_factor", 1e12, 300},
        // Left for the run state, which plays 0 or less at its default factor.
        {"game_global_factor", -7, -7},
    };
    for (const auto& example : cases) {
        const auto settings = GameServerVO::init(Value::object({{example.key, example.stored}}));
        const int read = std::string(example.key) == "inter_interval" ? settings->inter_interval()
                                                                      : settings->game_global_factor();
        EXPECT_EQ(read, example.read) << example.key << " stored as " << example.stored;
    }
}

}  // namespace
