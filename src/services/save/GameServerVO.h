#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string_view>

#include "platform/util/Value.h"
#include "services/save/WolpVO.h"

namespace services {

// The stored settings: their version, the least number of seconds between two interstitial ads
// and the game's global speed factor in per cent. They change only through updateFromServer.
// One instance, made by init at start-up.
class GameServerVO : public WolpVO {
public:
    static constexpr std::string_view NAME = "GameServerVO";
    static constexpr std::int32_t MAX_VERSION = std::numeric_limits<std::int32_t>::max();

    // Makes the instance over the stored data, or over new defaults (GameServerVOInit) for null.
    static std::shared_ptr<GameServerVO> init(const platform::Value& data);
    // The instance; null before init.
    static const std::shared_ptr<GameServerVO>& getInstance() noexcept;
    // Whether `number` can be the settings' version: a whole number from 0 to MAX_VERSION, which
    // the version getter reads back exactly.
    static bool isVersion(double number) noexcept;

    explicit GameServerVO(platform::Value data);

    static constexpr double MIN_GLOBAL_FACTOR = 50.0;
    static constexpr double MAX_GLOBAL_FACTOR = 300.0;

    // The setting's value kept where the game can use it: an interval of at least 0 (a negative
    // one would show an interstitial after every run) and a global factor from MIN_GLOBAL_FACTOR
    // to MAX_GLOBAL_FACTOR (a tiny one stops the obstacles, a huge one makes a run endless).
    // Other settings as given.
    static double withinBounds(std::string_view key, double value);

    // The stored version when it is one (isVersion), else 0; the other stored values as 32-bit
    // integers (a fraction is dropped, a missing value reads 0), the interval and a factor above 0
    // within their bounds, whatever the record file says; a factor of 0 or less is left for the
    // run state to replace by its default.
    int server_version() const;
    int inter_interval() const;
    int game_global_factor() const;

    // Takes over each member of `data` whose key the settings already hold, as it is given;
    // other members are ignored.
    void updateFromServer(const platform::Value& data);

protected:
    void update() override {}
};

}  // namespace services
