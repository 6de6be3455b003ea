#pragma once

#include <memory>
#include <string>

#include "platform/net/URLOpener.h"

namespace services {

class IFunction;

// Serves the game's rate button: opens the store's product page through navigateToURL (which opens
// only http and https addresses). Active only on iOS, where it also creates the rating extension at
// start-up; an inactive manager opens nothing. Built by init at start-up. Main thread only.
class IOSFunctionManager {
public:
    // Makes the manager (replacing any earlier one) and, when active, the rating back end.
    static void init(bool isActive, std::string appStoreURL);
    // Error with an empty message before init.
    static IOSFunctionManager& getInstance();
    // Forgets the manager, as before init (the services' shutdown, tests).
    static void reset() noexcept;

    // Opens the store page when active; `onFailure` (may be empty) is called on a later turn when
    // the page cannot be opened (navigateToURL).
    void showRatePanel(platform::URLOpener::Failure onFailure = {});

    bool active() const noexcept { return isActive; }
    // The back end, null while inactive.
    const std::shared_ptr<IFunction>& backEnd() const noexcept { return ane; }

private:
    IOSFunctionManager(bool isActive, std::string appStoreURL);

    bool isActive = false;
    std::shared_ptr<IFunction> ane;
    std::string appStoreURL;

    static std::unique_ptr<IOSFunctionManager> instance;
};

}  // namespace services
