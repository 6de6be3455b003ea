/*
 * Builds and initialises the extension wrapper when it is supported, then listens to its E_LOG
 * events; showRatePanel forwards only while a wrapper exists.
 */
#include "services/rating/IOSFunctionDelegate.h"

#include "services/rating/IOSFunction.h"

namespace services {

IOSFunctionDelegate::IOSFunctionDelegate() {
    if (!IOSFunction::isSupport()) return;
    ane_ios = std::make_shared<IOSFunction>();
    ane_ios->init();
    // The listener is added after init, so log lines raised during init are not received here.
    ane_ios->addEventListener(IOSFunction::E_LOG, NativeListener::member(this, &IOSFunctionDelegate::handle_log));
}

void IOSFunctionDelegate::showRatePanel(const std::string& appID, bool isShowAfterLoad) {
    if (ane_ios) ane_ios->showRatePanel(appID, isShowAfterLoad);
}

}  // namespace services
