/*
 * Keeps the registry of native extensions and the table of live contexts that can receive status
 * events. An extension is initialized by its first openContext. Each context enters the live table
 * before its initializer runs, and forget removes it. Teardown always disposes contexts first and
 * runs the extension finalizer after. The registry belongs to the main thread; a mutex guards the
 * live table, which dispatchStatusEventAsync reads from other threads.
 */
#include "platform/ext/NativeExtensions.h"

#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/app/MainLoop.h"
#include "platform/app/NativeApplication.h"
#include "platform/ext/ExtensionContext.h"

namespace platform {

namespace {

struct Registration {
    ExtensionInitializer initializer = nullptr;
    ExtensionFinalizer finalizer = nullptr;
    // True while data and the context initializer and finalizer come from an initializer run not
    // yet matched by a finalizer run.
    bool initialized = false;
    void* data = nullptr;
    ContextInitializer contextInitializer = nullptr;
    ContextFinalizer contextFinalizer = nullptr;
};

// Main thread only.
std::map<std::string, Registration, std::less<>>& registrations() {
    static std::map<std::string, Registration, std::less<>> table;
    return table;
}

// The contexts that take status events, by their native handle; shared with every thread that
// dispatches events.
struct LiveContexts {
    std::mutex mutex;
    std::unordered_map<const NativeContext*, std::weak_ptr<ExtensionContext>> byHandle;
};

LiveContexts& liveContexts() {
    static LiveContexts contexts;
    return contexts;
}

// Finalizes every extension when the application exits; listens on the application object of the
// process (a test may replace it).
void listenForExit() {
    // Remembers the application last listened to, so repeated openContext calls add one listener
    // per application object; a replaced application gets its own.
    static std::weak_ptr<NativeApplication> listenedTo;
    const std::shared_ptr<NativeApplication> application = NativeApplication::nativeApplication();
    if (!application || listenedTo.lock() == application) return;
    listenedTo = application;
    application->addEventListener(NativeApplication::EXITING,
                                  NativeEventDispatcher::NativeListener::of([] { NativeExtensions::finalizeAll(); }));
}

// Disposes the live contexts of the extension (of every extension for an empty id).
void disposeContexts(std::string_view extensionID) {
    // Contexts are collected under the lock and disposed after it is released, so dispose can
    // reach code that takes the same lock, such as forget.
    std::vector<std::shared_ptr<ExtensionContext>> contexts;
    {
        LiveContexts& live = liveContexts();
        const std::lock_guard lock(live.mutex);
        for (const auto& [handle, context] : live.byHandle) {
            auto alive = context.lock();
            if (alive && (extensionID.empty() || alive->extensionID() == extensionID)) contexts.push_back(std::move(alive));
        }
    }
    for (const auto& context : contexts) context->dispose();
}

void finalize(Registration& registration) {
    if (!registration.initialized) return;
    // Cleared before the finalizer runs, so the finalizer runs at most once per initialization.
    registration.initialized = false;
    if (registration.finalizer) registration.finalizer(registration.data);
}

Registration* initializedRegistration(std::string_view extensionID) {
    const auto found = registrations().find(extensionID);
    if (found == registrations().end()) return nullptr;
    Registration& registration = found->second;
    if (!registration.initialized) {
        // Reset before the initializer runs, so values from a finalized earlier run are not kept
        // if the initializer leaves them unset.
        registration.data = nullptr;
        registration.contextInitializer = nullptr;
        registration.contextFinalizer = nullptr;
        registration.initializer(registration.data, registration.contextInitializer, registration.contextFinalizer);
        registration.initialized = true;
    }
    return &registration;
}

}  // namespace

bool NativeExtensions::registerExtension(std::string_view extensionID, ExtensionInitializer initializer,
                                         ExtensionFinalizer finalizer) {
    if (!initializer || isRegistered(extensionID)) return false;
    // The other fields keep their defaults; the extension stays uninitialized until its first
    // context.
    registrations().emplace(std::string(extensionID), Registration{initializer, finalizer});
    return true;
}

bool NativeExtensions::isRegistered(std::string_view extensionID) {
    return registrations().find(extensionID) != registrations().end();
}

ExtensionResult NativeExtensions::readString(const NativeArgument& argument, std::string_view& value) {
    const std::string_view* text = argument.string();
    // On a mismatch, value is left unchanged; readUint32 does the same.
    if (!text) return ExtensionResult::TYPE_MISMATCH;
    value = *text;
    return ExtensionResult::OK;
}

ExtensionResult NativeExtensions::readUint32(const NativeArgument& argument, std::uint32_t& value) {
    const std::uint32_t* number = argument.uint32();
    if (!number) return ExtensionResult::TYPE_MISMATCH;
    value = *number;
    return ExtensionResult::OK;
}

ExtensionResult NativeExtensions::dispatchStatusEventAsync(NativeContext* context, std::string_view code,
                                                           std::string_view level) {
    if (!context) return ExtensionResult::INVALID_ARGUMENT;
    LiveContexts& live = liveContexts();
    std::weak_ptr<ExtensionContext> target;
    {
        const std::lock_guard lock(live.mutex);
        const auto found = live.byHandle.find(context);
        if (found == live.byHandle.end()) return ExtensionResult::INVALID_ARGUMENT;
        target = found->second;
    }
    // code and level are copied because the views only live for the call; the weak target means a
    // context destroyed before the event's turn receives nothing.
    MainLoop::postFromAnyThread([target = std::move(target), code = std::string(code), level = std::string(level)] {
        if (const std::shared_ptr<ExtensionContext> receiver = target.lock()) receiver->deliverStatus(code, level);
    });
    return ExtensionResult::OK;
}

void NativeExtensions::unregisterExtension(std::string_view extensionID) {
    const auto found = registrations().find(extensionID);
    if (found == registrations().end()) return;
    // Contexts go first, so their finalizers run before the extension finalizer, as in
    // finalizeAll.
    disposeContexts(extensionID);
    finalize(found->second);
    registrations().erase(found);
}

void NativeExtensions::finalizeAll() {
    // Registrations are kept, so a later openContext runs the initializer again.
    disposeContexts({});
    for (auto& [id, registration] : registrations()) finalize(registration);
}

std::shared_ptr<ExtensionContext> NativeExtensions::openContext(std::string_view extensionID,
                                                                std::string_view contextType) {
    Registration* registration = initializedRegistration(extensionID);
    // If the initializer sets no context initializer, no context is made, though the extension
    // stays initialized.
    if (!registration || !registration->contextInitializer) return nullptr;
    listenForExit();
    auto context = std::make_shared<ExtensionContext>(ExtensionContext::Token{}, std::string(extensionID));
    context->mFinalizer = registration->contextFinalizer;
    {
        LiveContexts& live = liveContexts();
        const std::lock_guard lock(live.mutex);
        // Entered before the context initializer runs, so that initializer can already dispatch
        // status events with the handle.
        live.byHandle[&context->mNative] = context;
    }
    // Stays empty if the context initializer sets no table, leaving a context with no functions.
    std::span<const NamedFunction> functions;
    registration->contextInitializer(registration->data, contextType, &context->mNative, functions);
    context->mNative.setFunctions(functions);
    return context;
}

void NativeExtensions::forget(const NativeContext* context) noexcept {
    LiveContexts& live = liveContexts();
    const std::lock_guard lock(live.mutex);
    live.byHandle.erase(context);
}

}  // namespace platform
