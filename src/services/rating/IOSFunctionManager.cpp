/*
 * Holds the single rating manager. init replaces it, and getInstance throws until init has run.
 * showRatePanel opens the store URL given at init through navigateToURL whenever a back end
 * exists.
 */
#include "services/rating/IOSFunctionManager.h"

#include <utility>

#include "platform/net/URLRequest.h"
#include "platform/net/navigateToURL.h"
#include "platform/util/Error.h"
#include "services/rating/IOSFunctionDelegate.h"

namespace services {

std::unique_ptr<IOSFunctionManager> IOSFunctionManager::instance;

void IOSFunctionManager::init(bool isActive, std::string appStoreURL) {
    instance.reset(new IOSFunctionManager(isActive, std::move(appStoreURL)));
}

IOSFunctionManager& IOSFunctionManager::getInstance() {
    if (!instance) throw platform::Error("");
    return *instance;
}

void IOSFunctionManager::reset() noexcept { instance.reset(); }

IOSFunctionManager::IOSFunctionManager(bool isActive, std::string appStoreURL)
    : isActive(isActive), appStoreURL(std::move(appStoreURL)) {
    // Only an active manager gets a back end, and showRatePanel tests the back end rather than
    // isActive.
    if (isActive) ane = std::make_shared<IOSFunctionDelegate>();
}

void IOSFunctionManager::showRatePanel(platform::URLOpener::Failure onFailure) {
    // The back end's own showRatePanel is not used: the store page is opened directly by its URL,
    // with an empty second argument.
    if (ane) platform::navigateToURL(platform::URLRequest(appStoreURL), {}, std::move(onFailure));
}

}  // namespace services
