/*
 * Opens the extension context, subscribes to its status events and calls the native init with the
 * unit ids. Later requests go through callIfConnected, which does nothing while the context is
 * null.
 */
#include "services/ads/VornAdmob.h"

#include <utility>

#include "platform/ext/ExtensionContext.h"
#include "platform/ext/StatusEvent.h"

namespace services {

void VornAdmob::init(const std::string& bannerID, const std::string& interID) {
    log("will new extension");
    context = platform::ExtensionContext::createExtensionContext(EXTENSION_ID, "");
    log("did new extension");
    // A null context ends init before the listener or the ids are set, leaving every later request
    // a no-op.
    if (!context) {
        log("context:null");
        return;
    }
    context->addEventListener(platform::StatusEvent::STATUS, NativeListener::member(this, &VornAdmob::handle_event));
    this->bannerID = bannerID;
    this->interID = interID;
    log("will call init");
    context->call(F_INIT_AD, this->bannerID, this->interID, 0u, 0u, 2u);
    log("did call init");
}

void VornAdmob::showBanner() { callIfConnected(F_BANNER_SHOW); }

void VornAdmob::hideBanner() { callIfConnected(F_BANNER_HIDE); }

void VornAdmob::showInterstitial() { callIfConnected(F_INTERSTITIAL_SHOW); }

void VornAdmob::callIfConnected(const char* function) {
    if (context) context->call(function);
}

void VornAdmob::handle_event(platform::NativeEvent& event) {
    // The reference cast throws std::bad_cast for an event that is not a StatusEvent; the listener
    // is registered only for STATUS events.
    const auto& status = dynamic_cast<const platform::StatusEvent&>(event);
    if (status.code() == E_LOG) log("Xcode:" + status.level());
}

void VornAdmob::log(std::string text) {
    // Stored before the dispatch so that E_LOG listeners read the new text through tempLog.
    temp_log = std::move(text);
    platform::NativeEvent event(E_LOG);
    dispatchEvent(event);
}

}  // namespace services
