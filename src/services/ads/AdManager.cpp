/*
 * Holds the process's single ad manager and passes each banner or interstitial request to the back
 * end, which asdf initialises on the first request. Interstitials are gated by comparing clock
 * milliseconds with the stored settings' interval.
 */
#include "services/ads/AdManager.h"

#include <utility>

#include "diagnostics/log/yxlog.h"
#include "platform/app/Clock.h"
#include "platform/util/Error.h"
#include "services/ads/AneProfileVorn.h"
#include "services/save/GameServerVO.h"

namespace services {

std::unique_ptr<AdManager> AdManager::instance;

void AdManager::init(std::string bannerID, std::string interstitialID, bool isActive) {
    // The new manager is fully built before reset destroys the earlier one, so a throwing
    // constructor leaves the old instance in place.
    instance.reset(new AdManager(std::move(bannerID), std::move(interstitialID), isActive));
    diagnostics::yxlog(isActive ? "[ane]AdManager----------OK!" : "[ane]AdManager----------CLOSE!");
}

AdManager& AdManager::getInstance() {
    if (!instance) throw platform::Error("");
    return *instance;
}

void AdManager::reset() noexcept { instance.reset(); }

AdManager::AdManager(std::string bannerID, std::string interstitialID, bool isActive)
    : isActive(isActive), lastAdDate(platform::Clock::current().milliseconds()) {
    // An inactive manager keeps neither id and leaves ane null; every later call checks isActive
    // before touching ane.
    if (!isActive) return;
    this->interstitialID = std::move(interstitialID);
    this->bannerID = std::move(bannerID);
    ane = std::make_shared<AneProfileVorn>();
}

int AdManager::MIN_INTER_INTERVAL() const {
    const std::shared_ptr<GameServerVO>& settings = GameServerVO::getInstance();
    if (!settings) throw platform::TypeError("[AdManager] the stored settings are not made yet");
    return settings->inter_interval();
}

void AdManager::asdf() {
    // isActive is tested first so that the null back end of an inactive manager is never
    // dereferenced.
    if (!isActive || ane->isInit()) return;
    ane->init(bannerID, interstitialID);
}

void AdManager::showBanner() {
    asdf();
    if (isActive) ane->showBanner();
}

void AdManager::hideBanner() {
    asdf();
    if (isActive) ane->hideBanner();
}

void AdManager::showInterstitial(int /*reason*/) {
    asdf();
    const double now = platform::Clock::current().milliseconds();
    // Example: with inter_interval 60 and the last grant at 10000 ms, a request at 50000 ms is
    // refused (40000 < 60000) and one at 70000 ms passes. MIN_INTER_INTERVAL throws when no stored
    // settings exist, so this line can throw before anything is shown.
    if (now - lastAdDate < MIN_INTER_INTERVAL() * 1000.0) return;
    // The time is stamped even while inactive, so the interval keeps running without a back end.
    lastAdDate = platform::Clock::current().milliseconds();
    if (isActive) ane->showInterstitial();
}

}  // namespace services
