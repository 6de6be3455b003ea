/*
 * Contexts are opened and their native handles tracked by NativeExtensions. Calls are routed by
 * name to the native function table, and status reports become events until dispose. Dispose takes
 * effect once, whether it comes from an explicit call or from the destructor.
 */
#include "platform/ext/ExtensionContext.h"

#include <utility>

#include "platform/ext/StatusEvent.h"
#include "platform/util/Error.h"

namespace platform {

std::shared_ptr<ExtensionContext> ExtensionContext::createExtensionContext(std::string_view extensionID,
                                                                           std::string_view contextType) {
    return NativeExtensions::openContext(extensionID, contextType);
}

ExtensionContext::ExtensionContext(Token, std::string extensionID) : mExtensionID(std::move(extensionID)) {}

ExtensionContext::~ExtensionContext() { dispose(); }

void ExtensionContext::callWith(std::string_view functionName, std::span<const NativeArgument> arguments) {
    // The disposed check comes first, so a disposed context reports IllegalOperationError even for
    // a name it never had.
    if (mDisposed) throw IllegalOperationError("The extension context of " + mExtensionID + " has been disposed.");
    const NamedFunction* function = mNative.function(functionName);
    if (!function) {
        throw ArgumentError("The extension context of " + mExtensionID + " has no function named " +
                            std::string(functionName) + ".");
    }
    // The native function receives the context's native handle, its own data pointer, the argument
    // count and the arguments; a call without arguments passes a count of 0.
    function->function(&mNative, function->functionData, static_cast<std::uint32_t>(arguments.size()),
                       arguments.data());
}

void ExtensionContext::dispose() {
    if (mDisposed) return;
    mDisposed = true;
    // The flag is set before anything else, so a second dispose, such as the destructor's after an
    // explicit call, returns at the top and the finalizer runs at most once.
    NativeExtensions::forget(&mNative);
    if (mFinalizer) mFinalizer(&mNative);
}

void ExtensionContext::deliverStatus(std::string code, std::string level) {
    // Reports that arrive after dispose are dropped without an event.
    if (mDisposed) return;
    StatusEvent event(std::move(code), std::move(level));
    dispatchEvent(event);
}

}  // namespace platform
