/*
 * Gives the game the rating extension's two functions and keeps the extension's state in
 * process-wide variables. if_init stores the context. if_showRatePanel records the store id and
 * flag, makes and sets up the RatePanel on its first call, and asks it to open the store sheet on
 * every call. if_final releases the panel and clears the state, so the first call in a later
 * context sets up a new panel.
 */
#include "extensions/rating/IOSFunction.h"

#include <memory>
#include <string>

#include "extensions/rating/RatePanel.h"
#include "platform/ext/ExtensionResult.h"

namespace extensions {

namespace {

using platform::ExtensionResult;
using platform::NativeArgument;
using platform::NativeExtensions;

// The extension's state, one set per process.
std::string appID;
bool isAfterLoad = false;
std::shared_ptr<RatePanel> ratePanel;
platform::NativeContext* context = nullptr;

const platform::NamedFunction FUNCTIONS[] = {
    {"showRatePanel", nullptr, &IOSFunction::if_showRatePanel},
    {"init", nullptr, &IOSFunction::if_initAne},
};

}  // namespace

void IOSFunction::registerExtension() {
    NativeExtensions::registerExtension(EXTENSION_ID, &IOSFunctionExtInitializer, &IOSFunctionExtFinalizer);
}

void IOSFunction::IOSFunctionExtInitializer(void*& extensionDataToSet,
                                            platform::ContextInitializer& contextInitializerToSet,
                                            platform::ContextFinalizer& contextFinalizerToSet) {
    extensionDataToSet = nullptr;
    contextInitializerToSet = &if_init;
    contextFinalizerToSet = &if_final;
}

void IOSFunction::IOSFunctionExtFinalizer(void*) {}

void IOSFunction::if_init(void*, std::string_view, platform::NativeContext* ctx,
                          std::span<const platform::NamedFunction>& functionsToSet) {
    functionsToSet = FUNCTIONS;
    context = ctx;
}

void IOSFunction::if_final(platform::NativeContext*) {
    // The panel posts through the context; a later context starts with a panel of its own.
    ratePanel.reset();
    appID.clear();
    isAfterLoad = false;
    context = nullptr;
}

void IOSFunction::if_showRatePanel(platform::NativeContext*, void*, std::uint32_t argc, const NativeArgument argv[]) {
    std::string_view id;
    std::string_view flag;
    if (argc != 2 || NativeExtensions::readString(argv[0], id) != ExtensionResult::OK ||
        NativeExtensions::readString(argv[1], flag) != ExtensionResult::OK) {
        if_toAS3("showRatePanel: bad arguments");
        return;
    }
    if_toAS3("start showRatePanel()");
    appID = id;
    // Only the exact string "1" sets the flag; "true" or "01" read as NO.
    isAfterLoad = flag == "1";
    if_toAS3(isAfterLoad ? "isAfterLoad = YES" : "isAfterLoad = NO");
    // Setup runs only when no panel exists, so later ids and flags are stored and logged but never
    // reach the panel: after ("123", "1"), a call with ("456", "0") still loads 123 and presents
    // after loading.
    if (!ratePanel) {
        ratePanel = std::make_shared<RatePanel>();
        ratePanel->setup(appID, isAfterLoad);
        // The panel needs the context to post its own log lines.
        ratePanel->setContext(context);
    }
    ratePanel->openAppStore();
    if_toAS3("end showRatePanel()");
}

void IOSFunction::if_initAne(platform::NativeContext*, void*, std::uint32_t argc, const NativeArgument[]) {
    if (argc != 0) {
        if_toAS3("init: bad arguments");
        return;
    }
    if_toAS3("start initAne()");
    if_toAS3("end initAne()");
}

void IOSFunction::if_toAS3(std::string_view text) {
    NativeExtensions::dispatchStatusEventAsync(context, "E_LOG", text);
}

}  // namespace extensions
