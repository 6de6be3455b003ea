/*
 * Calls each service's reset in a fixed order. Because run is noexcept, an exception escaping any
 * reset ends the process through std::terminate.
 */
#include "services/lifecycle/ServiceShutdown.h"

#include "platform/net/NetworkThread.h"

#include "services/ads/AdManager.h"
#include "services/analytics/GAManager.h"
#include "services/gamecenter/GCManager.h"
#include "services/ranking/YxHome.h"
#include "services/rating/IOSFunctionManager.h"
#include "services/save/SaveManager.h"
#include "services/sound/SoundManager.h"

namespace services {

void ServiceShutdown::run() noexcept {
    AdManager::reset();
    IOSFunctionManager::reset();
    GCManager::reset();
    GAManager::reset();
    YxHome::reset();
    platform::NetworkThread::stop();
    SaveManager::reset();
    SoundManager::reset();
}

}  // namespace services
