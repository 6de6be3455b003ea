#pragma once

#include <array>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/ext/NativeArgument.h"
#include "platform/ext/NativeContext.h"
#include "platform/util/NativeEventDispatcher.h"

namespace platform {

// The game side of a native extension: a context made for a registered extension id, whose native
// functions the game calls by name and which raises StatusEvent ("status") for what the native
// side reports. A call runs the native function at once, on the calling thread; the events it
// queues arrive on later turns of the main loop, in the order they were queued. After dispose (or
// the application's exit) the context is inert: calls raise IllegalOperationError and queued
// events are dropped. Main thread only.
class ExtensionContext : public NativeEventDispatcher {
    struct Token {};

public:
    // A context of the extension, or null when no extension is registered under the id.
    static std::shared_ptr<ExtensionContext> createExtensionContext(std::string_view extensionID,
                                                                    std::string_view contextType = "");

    ExtensionContext(Token, std::string extensionID);
    ~ExtensionContext() override;

    const std::string& extensionID() const noexcept { return mExtensionID; }
    bool disposed() const noexcept { return mDisposed; }

    // Calls the native function of that name with the arguments (texts and unsigned integers).
    // ArgumentError when the context has no such function, IllegalOperationError once disposed.
    template <class... Args>
    void call(std::string_view functionName, const Args&... args) {
        const std::array<NativeArgument, sizeof...(Args)> arguments{NativeArgument(args)...};
        callWith(functionName, arguments);
    }
    void callWith(std::string_view functionName, std::span<const NativeArgument> arguments);

    // Runs the native side's context finalizer (once) and makes the context inert.
    void dispose();

private:
    friend class NativeExtensions;

    void deliverStatus(std::string code, std::string level);

    std::string mExtensionID;
    NativeContext mNative;
    ContextFinalizer mFinalizer = nullptr;
    bool mDisposed = false;
};

}  // namespace platform
