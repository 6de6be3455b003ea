/*
 * Checks the process-wide application object: the one NativeApplication::nativeApplication()
 * returns, the setter that can swap it or set it to null, the default descriptor it carries, and
 * event delivery and the descriptor setter on a separate instance.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/app/NativeApplication.h"

using platform::NativeApplication;

TEST(NativeApplication, OneApplicationObjectPerProcessUntilReplaced) {
    const auto first = NativeApplication::nativeApplication();
    ASSERT_NE(first, nullptr);
    // The getter returns the same object each time it is called.
    EXPECT_EQ(NativeApplication::nativeApplication(), first);
    EXPECT_NE(first->applicationDescriptor().find("<depthAndStencil>true</depthAndStencil>"), std::string::npos)
        << "the default descriptor asks for a depth and stencil buffer";

    const auto replacement = std::make_shared<NativeApplication>("<application/>");
    NativeApplication::setNativeApplication(replacement);
    EXPECT_EQ(NativeApplication::nativeApplication(), replacement);
    // A null application is accepted and read back as null.
    NativeApplication::setNativeApplication(nullptr);
    EXPECT_EQ(NativeApplication::nativeApplication(), nullptr) << "a runtime without an application object";
    // Restoring the first object keeps it for the other tests that share the process.
    NativeApplication::setNativeApplication(first);
}

TEST(NativeApplication, DeliversActivationEventsToListeners) {
    NativeApplication application;
    std::vector<std::string> received;
    const auto listener =
        NativeApplication::NativeListener::of([&](platform::NativeEvent& event) { received.push_back(event.type()); });
    // One listener is registered for both types, and events reach it in the order they were
    // dispatched, with event.type() giving each name.
    application.addEventListener(NativeApplication::DEACTIVATE, listener);
    application.addEventListener(NativeApplication::ACTIVATE, listener);
    platform::NativeEvent deactivate(NativeApplication::DEACTIVATE);
    platform::NativeEvent activate(NativeApplication::ACTIVATE);
    application.dispatchEvent(deactivate);
    application.dispatchEvent(activate);
    EXPECT_EQ(received, (std::vector<std::string>{"deactivate", "activate"}));

    application.setApplicationDescriptor("<application><x/></application>");
    EXPECT_EQ(application.applicationDescriptor(), "<application><x/></application>");
}
