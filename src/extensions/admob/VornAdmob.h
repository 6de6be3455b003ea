#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/ext/NativeExtensions.h"

namespace extensions {

// The native side of the ad extension "com.ane.vornAdmob": six functions the game calls by name,
// which build and drive one banner controller and one interstitial controller, and the log lines
// and ad results sent back as status events through the extension's context. Every function
// checks its arguments; a call with the wrong number or kinds of arguments sends one "E_LOG" event
// naming the function and does nothing else. Main thread only.
class VornAdmob {
public:
    static constexpr const char* EXTENSION_ID = "com.ane.vornAdmob";

    VornAdmob() = delete;

    // Makes the extension known to the bridge under EXTENSION_ID, with VornExtInitializer.
    static void registerExtension();

    // No extension data; the context initializer and finalizer below.
    static void VornExtInitializer(void*& extensionDataToSet, platform::ContextInitializer& contextInitializerToSet,
                                   platform::ContextFinalizer& contextFinalizerToSet);
    // Registers the six functions and keeps the context for every status event of the extension.
    static void NADContextInitializer(void* extensionData, std::string_view contextType, platform::NativeContext* ctx,
                                      std::span<const platform::NamedFunction>& functionsToSet);
    // Releases both controllers and unit ids and forgets the context.
    static void NADContextFinalizer(platform::NativeContext* ctx);

    // (banner unit id, interstitial unit id, adsize, postType, siteType): builds both controllers.
    static void initAd(platform::NativeContext* ctx, void* functionData, std::uint32_t argc,
                       const platform::NativeArgument argv[]);
    static void showBanner(platform::NativeContext* ctx, void* functionData, std::uint32_t argc,
                           const platform::NativeArgument argv[]);
    static void hideBanner(platform::NativeContext* ctx, void* functionData, std::uint32_t argc,
                           const platform::NativeArgument argv[]);
    // Only logs: the interstitial controller loads and reloads by itself.
    static void cacheInterAd(platform::NativeContext* ctx, void* functionData, std::uint32_t argc,
                             const platform::NativeArgument argv[]);
    static void showInterAd(platform::NativeContext* ctx, void* functionData, std::uint32_t argc,
                            const platform::NativeArgument argv[]);
    // Accepted; does nothing and logs nothing.
    static void hideInterAd(platform::NativeContext* ctx, void* functionData, std::uint32_t argc,
                            const platform::NativeArgument argv[]);

    // Sends the text to the game as "E_LOG".
    static void toAS3(std::string_view text);
};

}  // namespace extensions
