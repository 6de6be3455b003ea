#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/ext/NativeExtensions.h"

namespace extensions {

// The native side of the rating extension "com.ane.IOSFunction": "showRatePanel" shows the game's
// product in the store sheet through the one RatePanel (made by the first call, which also fixes
// its store id and flag), and "init" only logs. Log lines go to the game as "E_LOG" status events
// through the extension's own context. A call with the wrong number or kinds of arguments sends
// one "E_LOG" event naming the function and does nothing else. Main thread only.
class IOSFunction {
public:
    static constexpr const char* EXTENSION_ID = "com.ane.IOSFunction";

    IOSFunction() = delete;

    // Makes the extension known to the bridge under EXTENSION_ID, with its initializer and
    // finalizer.
    static void registerExtension();

    // No extension data; the context initializer and finalizer below.
    static void IOSFunctionExtInitializer(void*& extensionDataToSet,
                                          platform::ContextInitializer& contextInitializerToSet,
                                          platform::ContextFinalizer& contextFinalizerToSet);
    static void IOSFunctionExtFinalizer(void* extensionData);
    // Registers "showRatePanel" and "init" and keeps the context.
    static void if_init(void* extensionData, std::string_view contextType, platform::NativeContext* ctx,
                        std::span<const platform::NamedFunction>& functionsToSet);
    // Forgets the context and releases the panel.
    static void if_final(platform::NativeContext* ctx);

    // (store id, after-load flag "1" or anything else).
    static void if_showRatePanel(platform::NativeContext* ctx, void* functionData, std::uint32_t argc,
                                 const platform::NativeArgument argv[]);
    static void if_initAne(platform::NativeContext* ctx, void* functionData, std::uint32_t argc,
                           const platform::NativeArgument argv[]);

    static void if_toAS3(std::string_view text);
};

}  // namespace extensions
