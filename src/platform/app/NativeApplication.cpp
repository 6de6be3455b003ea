/*
 * Keeps the application object in a static slot whose chosen flag records that one was installed,
 * null included, so a null set by a test is not replaced by a default object. notifyExiting
 * dispatches EXITING only once, guarded by mExited.
 */
#include "platform/app/NativeApplication.h"

#include <utility>

#include "platform/app/UncaughtErrors.h"

namespace platform {

namespace {
struct Installed {
    bool chosen = false;
    std::shared_ptr<NativeApplication> application;
};

Installed& installed() {
    static Installed slot;
    return slot;
}
}  // namespace

NativeApplication::NativeApplication(std::string applicationDescriptor)
    : mApplicationDescriptor(std::move(applicationDescriptor)) {}

std::shared_ptr<NativeApplication> NativeApplication::nativeApplication() {
    Installed& slot = installed();
    if (!slot.chosen) setNativeApplication(std::make_shared<NativeApplication>());
    return slot.application;
}

void NativeApplication::setNativeApplication(std::shared_ptr<NativeApplication> application) {
    installed().chosen = true;
    installed().application = std::move(application);
}

void NativeApplication::setApplicationDescriptor(std::string descriptor) { mApplicationDescriptor = std::move(descriptor); }

void NativeApplication::notifyExiting() {
    // The flag is set before the dispatch, so a listener that calls notifyExiting again returns at
    // once.
    if (std::exchange(mExited, true)) return;
    NativeEvent event(EXITING);
    // The event stays on the stack for the dispatch, captured by reference.
    UncaughtErrors::run([&] { dispatchEvent(event); });
}

}  // namespace platform
