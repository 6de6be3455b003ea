/*
 * Forwards each game-service call unchanged to the manager behind it. Sound goes to SoundManager,
 * ads to AdManager, analytics to GAManager, the user's registration to YxHome, scores and the
 * leaderboard to GCManager, the rate panel to IOSFunctionManager, and the software centre's page
 * to the current URL opener. Nothing here holds state: every call looks its manager up anew, so
 * the bindings can be made before the managers are ready and used later.
 */
#include "game/app/ServiceBindings.h"

#include <utility>

#include "config/app/Constants.h"
#include "platform/net/URLOpener.h"
#include "services/ads/AdManager.h"
#include "services/analytics/GAManager.h"
#include "services/gamecenter/GCManager.h"
#include "services/ranking/YxHome.h"
#include "services/rating/IOSFunctionManager.h"
#include "services/sound/SoundManager.h"

namespace game {

namespace {

// SoundManager hands out a pointer where the other managers give references. It is dereferenced
// here, so it must not be null when any sound call is made.
services::SoundManager& sound() { return *services::SoundManager::getInstance(); }

}  // namespace

void ServiceBindings::playBtn() { sound().playBtn(); }
void ServiceBindings::playHit() { sound().playHit(); }
void ServiceBindings::playPass() { sound().playPass(); }
void ServiceBindings::playGameover(bool isNewRecord) { sound().playGameover(isNewRecord); }
void ServiceBindings::playSlide() { sound().playSlide(); }
void ServiceBindings::endSlide() { sound().endSlide(); }
void ServiceBindings::playBgm() { sound().playBgm(); }
void ServiceBindings::pauseBgm() { sound().pauseBgm(); }
// Stops and restarts the sound as a whole, unlike pauseBgm and playBgm, which touch only the
// background music.
void ServiceBindings::stop() { sound().stop(); }
void ServiceBindings::start() { sound().start(); }
void ServiceBindings::setMute(bool mute) { sound().setMute(mute); }

void ServiceBindings::hideBanner() { services::AdManager::getInstance().hideBanner(); }
void ServiceBindings::showBanner() { services::AdManager::getInstance().showBanner(); }
// The reason number is passed through as it is; what each value means is the ad manager's.
void ServiceBindings::showInterstitial(int reason) { services::AdManager::getInstance().showInterstitial(reason); }

void ServiceBindings::addPlayInstance(int playCount, int score, int totalScore) {
    services::GAManager::getInstance().addPlayInstance(playCount, score, totalScore);
}

void ServiceBindings::addBestScoreRecord(int playCount, int best) {
    services::GAManager::getInstance().addBestScoreRecord(playCount, best);
}

void ServiceBindings::addRate(bool isYes) { services::GAManager::getInstance().addRate(isYes); }
void ServiceBindings::addOpenGC() { services::GAManager::getInstance().addOpenGC(); }
void ServiceBindings::regeistUser() { services::YxHome::getInstance().regeistUser(); }
void ServiceBindings::submitScore(int score) { services::GCManager::getInstance().submitScore(score); }
void ServiceBindings::showLeaderboard() { services::GCManager::getInstance().showLeaderboard(); }
// The failure callback is moved into the rating manager, which alone decides whether and when it
// runs.
void ServiceBindings::showRatePanel(std::function<void()> onFailure) {
    services::IOSFunctionManager::getInstance().showRatePanel(std::move(onFailure));
}

// Not through navigateToURL, which opens web pages only: the opener hands the appstream address
// to the desktop, whose software centre shows the page.
void ServiceBindings::showSoftwareCentrePage(std::function<void()> onFailure) {
    // The constant is copied into a std::string for the opener, and the failure callback is handed
    // on the same way as the rate panel's.
    platform::URLOpener::current().open(std::string(config::Constants::SOFTWARE_CENTRE_URL), std::move(onFailure));
}

}  // namespace game
