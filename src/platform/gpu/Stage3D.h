#pragma once

#include <memory>
#include <string>

#include "platform/gpu/Context3D.h"
#include "platform/gpu/Context3DProvider.h"
#include "platform/util/NativeEventDispatcher.h"

namespace platform {

// A GPU surface of the native stage. requestContext3D asks its provider for a context and
// announces the outcome on a later turn of the main loop, never inside the request:
// "context3DCreate" (a plain NativeEvent; context3D() is set by then) or "error" (an ErrorEvent;
// 3702 when no context is available). Listeners run by priority and may stop the event with
// stopImmediatePropagation. When the current context is lost, a new one follows the same way.
class Stage3D : public NativeEventDispatcher {
public:
    static constexpr const char* CONTEXT3D_CREATE = "context3DCreate";
    static constexpr int CONTEXT_UNAVAILABLE_ID = 3702;

    explicit Stage3D(Context3DProvider provider);
    ~Stage3D() override;

    // ArgumentError 2008 for an unknown render mode or profile; errors of the provider pass
    // through. A new context replaces (and disposes) the previous one when it is announced.
    void requestContext3D(const std::string& renderMode = "auto", const std::string& profile = "baseline");

    const std::shared_ptr<Context3D>& context3D() const noexcept { return mContext; }

    double x() const noexcept { return mX; }
    double y() const noexcept { return mY; }
    void setX(double value) noexcept { mX = value; }
    void setY(double value) noexcept { mY = value; }

    // Simulates the loss of the device: the current context is lost at once (driverInfo
    // "Disposed", its objects inert) and a new context from the provider, with the same render
    // mode and profile, is announced on a later turn.
    void simulateContextLoss();
    // Makes the next `count` requests fail with error 3702 instead of asking the provider.
    void failNextRequests(int count = 1) noexcept { mFailingRequests = count; }

private:
    void deliverLater(std::shared_ptr<Context3D> context);
    void announce(const std::shared_ptr<Context3D>& context);
    void recreateContext();

    Context3DProvider mProvider;
    std::shared_ptr<Context3D> mContext;
    std::string mRenderMode = "auto";
    std::string mProfile = "baseline";
    int mFailingRequests = 0;
    double mX = 0.0;
    double mY = 0.0;
};

}  // namespace platform
