#pragma once

#include <memory>

#include "platform/gpu/GlDevice.h"

namespace platform {

// An OpenGL 3.3 core context without any window, through EGL's surfaceless platform (Mesa
// llvmpipe on machines without a GPU). It renders only into framebuffer objects; presentFrame
// shows nothing. Creating one costs tens of milliseconds: share it (one per process is plenty).
class EglHeadlessDevice : public GlDevice {
public:
    // Null when EGL, the surfaceless platform or a 3.3 core context is not available.
    static std::shared_ptr<EglHeadlessDevice> create();

private:
    struct ConstructionKey {
        explicit ConstructionKey() = default;
    };

public:
    // Use create(); expects the context to be current.
    EglHeadlessDevice(ConstructionKey, void* display, void* context);
    ~EglHeadlessDevice() override;

    void makeCurrent() override;
    void presentFrame(unsigned framebuffer, int width, int height) override;

private:
    void* mDisplay;
    void* mContext;
};

}  // namespace platform
