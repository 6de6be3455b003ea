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

    // The stored version when it is one (isVersion), else 0.
    int server_version() const;
    // The stored values as 32-bit integers (a fraction is dropped, a missing value reads 0).
    int inter_interval() const;
    int game_global_factor() const;

    // Takes over each member of `data` whose key the settings already hold, as it is given;
    // other members are ignored.
    void updateFromServer(const platform::Value& data);

protected:
    void update() override {}
};

}  // namespace services
