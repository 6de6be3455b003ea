/*
 * Drives the rating extension from the game side. init creates the extension context, subscribes
 * handle_event to its status events and calls the extension's init. showRatePanel forwards the
 * store id and a "1" or "0" flag. Every log text, whether the wrapper's own or one from the native
 * side, goes through announce, which stores it as the last log before raising E_LOG, so listeners
 * read it through tempLog.
 */
#include "services/rating/IOSFunction.h"

#include <exception>
#include <utility>

#include "platform/ext/ExtensionContext.h"
#include "platform/ext/StatusEvent.h"

namespace services {

void IOSFunction::init() {
    try {
        log("will new extension");
        // A null context leaves the wrapper unusable, and showRatePanel then sends nothing.
        context = platform::ExtensionContext::createExtensionContext(EXTENSION_ID, "");
        log("did new extension");
        if (!context) {
            log("context:null");
            return;
        }
        context->addEventListener(platform::StatusEvent::STATUS, NativeListener::member(this, &IOSFunction::handle_event));
        log("will call init");
        context->call(F_RATE_INIT);
    } catch (const std::exception& error) {
        // An exception from creating the context, adding the listener or the init call is only
        // logged; "did call init" is logged in either case.
        log(error.what());
    }
    log("did call init");
}

void IOSFunction::showRatePanel(const std::string& appID, bool isShowAfterLoad) {
    log("start call showRatePanel()");
    this->appID = appID;
    if (context) context->call(F_SHOW_RATE, this->appID, isShowAfterLoad ? "1" : "0");
    log("end call showRatePanel()");
}

void IOSFunction::handle_event(platform::NativeEvent& event) {
    // The listener is registered only for STATUS events, and another event type would make this
    // reference cast throw std::bad_cast. The native side's log text travels in the level field.
    const auto& status = dynamic_cast<const platform::StatusEvent&>(event);
    if (status.code() == E_LOG) logXcode(status.level());
}

void IOSFunction::log(const std::string& text) { announce("[ane-as]" + text); }

void IOSFunction::logXcode(const std::string& text) { announce("[ane-objc]" + text); }

void IOSFunction::announce(std::string text) {
    // The text is stored before dispatching so that E_LOG listeners can read it through tempLog.
    temp_log = std::move(text);
    platform::NativeEvent event(E_LOG);
    dispatchEvent(event);
}

}  // namespace services
