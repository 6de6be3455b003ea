/*
 * On a fresh record, these three keys are the only ones updateFromServer accepts.
 */
#include "services/save/GameServerVOInit.h"

namespace services {

platform::Value GameServerVOInit::data() {
    return platform::Value::object({{"server_version", 0}, {"inter_interval", 150}, {"game_global_factor", 120}});
}

}  // namespace services
