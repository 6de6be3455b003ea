/*
 * Gives the game the ad extension's functions and keeps the extension's state in process-wide
 * variables. The context initializer stores the context and the FUNCTIONS table. initAd then reads
 * the unit ids and siteType and builds the banner and interstitial controllers, which the show and
 * hide functions drive while they exist. The finalizer releases both controllers and the ids and
 * clears the context, so later calls only log until initAd runs again.
 */
#include "extensions/admob/VornAdmob.h"

#include <memory>
#include <string>

#include "extensions/admob/AdMobBanner.h"
#include "extensions/admob/AdMobInterstitial.h"
#include "platform/ext/ExtensionResult.h"

namespace extensions {

namespace {

using platform::ExtensionResult;
using platform::NativeArgument;
using platform::NativeExtensions;

// The extension's state, one set per process.
std::shared_ptr<AdMobBanner> banner;
// Owned copies of the unit ids from the last successful initAd.
std::string bannerID;
// Set by the context initializer; every log line and each controller made by initAd posts through
// it.
platform::NativeContext* context = nullptr;
std::shared_ptr<AdMobInterstitial> inter;
std::string interID;

// Each entry maps a name the game calls to a static function of VornAdmob, with no function data.
const platform::NamedFunction FUNCTIONS[] = {
    {"initAd", nullptr, &VornAdmob::initAd},           {"showBanner", nullptr, &VornAdmob::showBanner},
    {"hideBanner", nullptr, &VornAdmob::hideBanner},   {"cacheInterAd", nullptr, &VornAdmob::cacheInterAd},
    {"showInterAd", nullptr, &VornAdmob::showInterAd}, {"hideInterAd", nullptr, &VornAdmob::hideInterAd},
};

// Whether the call has no arguments; otherwise reports the bad call.
bool takesNothing(std::string_view function, std::uint32_t argc) {
    if (argc == 0) return true;
    VornAdmob::toAS3(std::string(function) + ": bad arguments");
    return false;
}

struct InitArguments {
    std::string_view bannerID;
    std::string_view interID;
    std::uint32_t adsize = 0;
    std::uint32_t postType = 0;
    std::uint32_t siteType = 0;
};

bool readInitArguments(std::uint32_t argc, const NativeArgument argv[], InitArguments& read) {
    // argc is checked first, so argv is only indexed when all five arguments exist; the && chain
    // stops at the first argument that fails to read.
    return argc == 5 && NativeExtensions::readString(argv[0], read.bannerID) == ExtensionResult::OK &&
           NativeExtensions::readString(argv[1], read.interID) == ExtensionResult::OK &&
           NativeExtensions::readUint32(argv[2], read.adsize) == ExtensionResult::OK &&
           NativeExtensions::readUint32(argv[3], read.postType) == ExtensionResult::OK &&
           NativeExtensions::readUint32(argv[4], read.siteType) == ExtensionResult::OK;
}

}  // namespace

void VornAdmob::registerExtension() { NativeExtensions::registerExtension(EXTENSION_ID, &VornExtInitializer); }

void VornAdmob::VornExtInitializer(void*& extensionDataToSet, platform::ContextInitializer& contextInitializerToSet,
                                   platform::ContextFinalizer& contextFinalizerToSet) {
    extensionDataToSet = nullptr;
    contextInitializerToSet = &NADContextInitializer;
    contextFinalizerToSet = &NADContextFinalizer;
}

void VornAdmob::NADContextInitializer(void*, std::string_view, platform::NativeContext* ctx,
                                      std::span<const platform::NamedFunction>& functionsToSet) {
    functionsToSet = FUNCTIONS;
    context = ctx;
}

void VornAdmob::NADContextFinalizer(platform::NativeContext*) {
    banner.reset();
    inter.reset();
    bannerID.clear();
    interID.clear();
    context = nullptr;
}

void VornAdmob::initAd(platform::NativeContext*, void*, std::uint32_t argc, const NativeArgument argv[]) {
    InitArguments read;
    if (!readInitArguments(argc, argv, read)) {
        toAS3("initAd: bad arguments");
        return;
    }
    toAS3("will init");
    // The ids are copied into owned strings before the controllers are made from them.
    bannerID = read.bannerID;
    interID = read.interID;
    toAS3("will init banner");
    // Only the low byte of siteType is kept: 2 and 258 both place the banner at the bottom.
    banner = std::make_shared<AdMobBanner>(context, bannerID, static_cast<std::uint8_t>(read.siteType & 0xFF));
    // Each controller is made with make_shared before build, because build hands weak pointers to
    // it to the SDK. A second initAd replaces both controllers and builds new ones.
    banner->build();
    toAS3("will init inter");
    inter = std::make_shared<AdMobInterstitial>(context, interID);
    inter->build();
    toAS3("did init complete");
}

void VornAdmob::showBanner(platform::NativeContext*, void*, std::uint32_t argc, const NativeArgument[]) {
    if (!takesNothing("showBanner", argc)) return;
    toAS3("will show banner");
    // Before initAd, or after the finalizer, the banner is null and only the two log lines are
    // sent.
    if (banner) banner->show();
    toAS3("did show banner");
}

void VornAdmob::hideBanner(platform::NativeContext*, void*, std::uint32_t argc, const NativeArgument[]) {
    if (!takesNothing("hideBanner", argc)) return;
    toAS3("will hide banner");
    if (banner) banner->hide();
    toAS3("did hide banner");
}

void VornAdmob::cacheInterAd(platform::NativeContext*, void*, std::uint32_t argc, const NativeArgument[]) {
    if (!takesNothing("cacheInterAd", argc)) return;
    toAS3("will cache inter");
    toAS3("did cache inter");
}

void VornAdmob::showInterAd(platform::NativeContext*, void*, std::uint32_t argc, const NativeArgument[]) {
    if (!takesNothing("showInterAd", argc)) return;
    toAS3("will call show inter");
    if (inter) inter->show();
    toAS3("did call show inter");
}

void VornAdmob::hideInterAd(platform::NativeContext*, void*, std::uint32_t argc, const NativeArgument[]) {
    takesNothing("hideInterAd", argc);
}

void VornAdmob::toAS3(std::string_view text) {
    NativeExtensions::dispatchStatusEventAsync(context, "E_LOG", text);
}

}  // namespace extensions
