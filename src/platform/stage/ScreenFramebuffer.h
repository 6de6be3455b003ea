#pragma once

#include <cstdint>

#include "platform/gpu/GlFunctions.h"

namespace platform {

class BitmapData;

// The picture on the device screen, kept on the GPU: a framebuffer of the stage's size holding
// the last presented back buffer at its Stage3D's position, the stage colour around it. It
// outlives the frames that fill it (a context may be lost, the next frame may be cleared), so the
// screen can be shown or read again at any time. Its user makes the GL context current and tells
// the device afterwards that GL state changed.
class ScreenFramebuffer {
public:
    explicit ScreenFramebuffer(const GlFunctions& gl) : mGl(gl) {}
    ~ScreenFramebuffer();
    ScreenFramebuffer(const ScreenFramebuffer&) = delete;
    ScreenFramebuffer& operator=(const ScreenFramebuffer&) = delete;

    // Makes the screen width x height, cleared to `color` (0xRRGGBB) when its size changes.
    void ensureSize(int width, int height, std::uint32_t color);
    // Clears the screen to `color` and copies the back buffer `framebuffer` (width x height, as GL
    // keeps it) with its top-left corner at (x, y) of the screen.
    void receive(unsigned framebuffer, int width, int height, int x, int y, std::uint32_t color);
    // Copies the screen into target's top-left area, top row first, opaque.
    void read(BitmapData& target) const { readFramebuffer(mGl, mFramebuffer, mWidth, mHeight, target); }
    // The same for any framebuffer of width x height (0: the window's own).
    static void readFramebuffer(const GlFunctions& gl, unsigned framebuffer, int width, int height, BitmapData& target);
    // Clears the bound draw framebuffer to `color` (0xRRGGBB), opaque.
    static void clearDrawFramebuffer(const GlFunctions& gl, std::uint32_t color);

    unsigned name() const noexcept { return mFramebuffer; }
    int width() const noexcept { return mWidth; }
    int height() const noexcept { return mHeight; }

private:
    // Binds the screen as the draw framebuffer, with no scissor and every colour channel written.
    void bindForDrawing() const;
    void clear(std::uint32_t color) const;

    const GlFunctions& mGl;
    unsigned mFramebuffer = 0;
    unsigned mColorBuffer = 0;
    int mWidth = 0;
    int mHeight = 0;
};

}  // namespace platform
