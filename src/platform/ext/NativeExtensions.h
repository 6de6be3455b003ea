#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "platform/ext/ExtensionResult.h"
#include "platform/ext/NativeArgument.h"

namespace platform {

class ExtensionContext;
class NativeContext;

// The native side's interface to the extension bridge (the game side is ExtensionContext).
//
// An extension is registered under its id with an initializer. The first context made for the id
// runs the initializer once, which hands back the extension's data and the context initializer and
// finalizer. Each new context runs the context initializer, which receives the context's handle and
// hands back the table of named functions the game may call; the context finalizer runs once, when
// the context is disposed or the application exits. At exit the extension finalizer (if any) runs
// after every context's finalizer. A native function receives the context, its function data and
// the arguments of the game's call; it reads them with readString and readUint32 and answers only
// through status events, which dispatchStatusEventAsync queues from any thread.
//
// Main thread only, but for dispatchStatusEventAsync.
using NativeFunction = void (*)(NativeContext* context, void* functionData, std::uint32_t argc,
                                const NativeArgument argv[]);

struct NamedFunction {
    const char* name;
    void* functionData;
    NativeFunction function;
};

using ContextInitializer = void (*)(void* extensionData, std::string_view contextType, NativeContext* context,
                                    std::span<const NamedFunction>& functionsToSet);
using ContextFinalizer = void (*)(NativeContext* context);
using ExtensionInitializer = void (*)(void*& extensionDataToSet, ContextInitializer& contextInitializerToSet,
                                      ContextFinalizer& contextFinalizerToSet);
using ExtensionFinalizer = void (*)(void* extensionData);

class NativeExtensions {
public:
    NativeExtensions() = delete;

    // Makes the extension known under `extensionID`. An id keeps its first registration: a later
    // one is ignored and answers false.
    static bool registerExtension(std::string_view extensionID, ExtensionInitializer initializer,
                                  ExtensionFinalizer finalizer = nullptr);
    static bool isRegistered(std::string_view extensionID);
    // Disposes the extension's live contexts, runs its finalizer if it is in use, and forgets it
    // (tests; an application registers its extensions once).
    static void unregisterExtension(std::string_view extensionID);

    // The argument's text (UTF-8, valid for the call), or TYPE_MISMATCH for a number.
    static ExtensionResult readString(const NativeArgument& argument, std::string_view& value);
    // The argument's number, or TYPE_MISMATCH for a text.
    static ExtensionResult readUint32(const NativeArgument& argument, std::uint32_t& value);

    // Queues a status event for the game side of the context and returns at once; the event is
    // raised on a later turn of the main loop, after the events queued before it. Any thread.
    // INVALID_ARGUMENT for a null context or one that was disposed (nothing is queued).
    static ExtensionResult dispatchStatusEventAsync(NativeContext* context, std::string_view code,
                                                    std::string_view level);

    // Disposes every live context and runs the finalizers of the extensions in use (the
    // application's exit, which calls it). An extension used after this is initialised anew.
    static void finalizeAll();

private:
    friend class ExtensionContext;

    // A new context of the extension (initialising the extension on first use), or null.
    static std::shared_ptr<ExtensionContext> openContext(std::string_view extensionID, std::string_view contextType);
    // The context takes no more status events.
    static void forget(const NativeContext* context) noexcept;
};

}  // namespace platform
