#pragma once

#include <memory>
#include <string>

#include "platform/util/NativeEventDispatcher.h"

namespace platform {

// The running application: raises ACTIVATE when it comes to the foreground and DEACTIVATE when it
// leaves it (the run loop dispatches both as plain NativeEvents), EXITING once when the run loop
// ends normally (the window closed, or the application quit), and carries the application
// descriptor, the XML text that configures the application (its root element's namespace is the
// descriptor's own; `initialWindow/depthAndStencil` asks for a depth and stencil buffer).
// Main thread only.
class NativeApplication : public NativeEventDispatcher {
public:
    static constexpr const char* ACTIVATE = "activate";
    static constexpr const char* DEACTIVATE = "deactivate";
    static constexpr const char* EXITING = "exiting";
    // Used until the application sets its own: a window with a depth and stencil buffer.
    static constexpr const char* DEFAULT_DESCRIPTOR =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<application xmlns=\"urn:quartzmeadow:application\">\n"
        "  <initialWindow>\n"
        "    <depthAndStencil>true</depthAndStencil>\n"
        "  </initialWindow>\n"
        "</application>\n";

    explicit NativeApplication(std::string applicationDescriptor = DEFAULT_DESCRIPTOR);

    // The application object of the process, made on first use. Null only after a test installed
    // no application object with setNativeApplication(nullptr).
    static std::shared_ptr<NativeApplication> nativeApplication();
    // Replaces the application object of the process (tests).
    static void setNativeApplication(std::shared_ptr<NativeApplication> application);

    const std::string& applicationDescriptor() const noexcept { return mApplicationDescriptor; }
    void setApplicationDescriptor(std::string descriptor);

    // Raises EXITING the first time it is called; later calls do nothing. An error escaping the
    // listeners is traced, as for any native event.
    void notifyExiting();

private:
    std::string mApplicationDescriptor;
    bool mExited = false;
};

}  // namespace platform
