#pragma once

#include <memory>
#include <string>

#include "platform/gpu/GlFunctions.h"

namespace platform {

// An OpenGL 3.3 core context that GlContext3D instances draw through: the headless EGL one
// (EglHeadlessDevice) or a window's. Several GlContext3D may share one device in turn (a lost
// context and its successor); each claims the device before touching GL and assumes nothing about
// the GL state when another user touched it last.
//
// To put a window's context behind a device: derive, make the context current in makeCurrent(),
// pass its get-proc-address function to the constructor, and in presentFrame() blit the finished
// back-buffer framebuffer to the window and swap. Code outside GlContext3D that changes GL state on
// the same context calls claim(nullptr) afterwards.
class GlDevice {
public:
    GlDevice(const GlDevice&) = delete;
    GlDevice& operator=(const GlDevice&) = delete;
    virtual ~GlDevice() = default;

    virtual void makeCurrent() = 0;
    // Shows a finished frame held in `framebuffer` (width x height, row 0 at the bottom as GL keeps
    // it). A headless device has nowhere to show it. An implementation that changes GL state here
    // (binding framebuffers to blit, say) calls claim(nullptr) before returning.
    virtual void presentFrame(unsigned framebuffer, int width, int height) = 0;
    // True for a device that reads presented frames only when asked, after presentFrame returned.
    // Its contexts then present from two framebuffers in turn, so that the one presented last stays
    // untouched until the next present, and call presentedFrameEnding() before deleting it.
    virtual bool keepsPresentedFrames() const { return false; }
    // The framebuffer presented last is about to go with its context: copy what is still needed.
    virtual void presentedFrameEnding() {}
    // Describes the renderer for Context3D::driverInfo.
    virtual std::string description() const;
    // True for a renderer that draws on the CPU (llvmpipe and the like).
    virtual bool isSoftware() const;

    const GlFunctions& gl() const noexcept { return mGl; }

    // Makes the device current for `user`; true when someone else used it since that user's last
    // claim, so that user must forget the GL state it remembers.
    bool claim(const void* user) {
        makeCurrent();
        const bool changed = mUser != user;
        mUser = user;
        return changed;
    }

protected:
    GlDevice() = default;

    // Called by the derived constructor once its context is current.
    void loadFunctions(const GlFunctions::ProcAddress& procAddress) { mGl = GlFunctions::load(procAddress); }

private:
    GlFunctions mGl;
    const void* mUser = nullptr;
};

}  // namespace platform
