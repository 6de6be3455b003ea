#pragma once

#include <string>
#include <string_view>

#include "platform/ext/StoreProductViewControllerDelegate.h"
#include "platform/ext/UIViewController.h"

namespace platform {
class NativeContext;
}  // namespace platform

namespace extensions {

// The rating extension's view controller: shows the game's product in the store sheet, at once or
// once the product has loaded. Its view lies over the whole window and takes touches from the
// moment the sheet is asked for until the player closes it, or until the product fails to load
// with nothing shown. Made with make_shared (the sheet reports to it weakly).
class RatePanel : public platform::UIViewController, public platform::StoreProductViewControllerDelegate {
public:
    // Puts the view into the window (taking no touches) and keeps the store id and the flag.
    void setup(std::string appID, bool setAfterLoad);
    // Asks the store sheet for the product and presents it as the flag says.
    void openAppStore();
    void productViewControllerDidFinish(platform::StoreProductViewController& controller) override;
    // Sends the text to the game as "E_LOG" through the context.
    void if_toAS3(std::string_view text) const;

    void setContext(platform::NativeContext* handle) noexcept { context = handle; }

private:
    void productLoaded(const std::shared_ptr<platform::StoreProductViewController>& sheet, bool loaded,
                       const std::string& error, const std::string& userInfo);

    std::string appID;
    bool isAfterLoad = false;
    platform::NativeContext* context = nullptr;
};

}  // namespace extensions
