#pragma once

#include <memory>

#include "platform/app/Trace.h"
#include "platform/gpu/GlDevice.h"

namespace benchsupport {

// What a GPU benchmark keeps around its run: the trace silenced (restored at the end), Mesa's
// driver kept mapped, a headless GL device, and the driver's glFinish to wait for the GPU.
class HeadlessGlBench {
public:
    static constexpr const char* NO_GL = "no headless GL (EGL surfaceless, OpenGL 3.3 core)";

    HeadlessGlBench();
    ~HeadlessGlBench();
    HeadlessGlBench(const HeadlessGlBench&) = delete;
    HeadlessGlBench& operator=(const HeadlessGlBench&) = delete;

    // Null when the machine has no headless GL.
    const std::shared_ptr<platform::GlDevice>& device() const noexcept { return mDevice; }
    // Waits until the GPU has done all it was given.
    void finish() const;

private:
    platform::Trace::Sink mPreviousSink;
    std::shared_ptr<platform::GlDevice> mDevice;
    void (*mFinish)() = nullptr;
};

}  // namespace benchsupport
