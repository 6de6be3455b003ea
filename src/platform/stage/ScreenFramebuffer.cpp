#include "platform/stage/ScreenFramebuffer.h"

#include <algorithm>
#include <vector>

#include "platform/media/BitmapData.h"

namespace platform {

ScreenFramebuffer::~ScreenFramebuffer() {
    if (mFramebuffer) mGl.DeleteFramebuffers(1, &mFramebuffer);
    if (mColorBuffer) mGl.DeleteRenderbuffers(1, &mColorBuffer);
}

void ScreenFramebuffer::ensureSize(int width, int height, std::uint32_t color) {
    width = std::max(1, width);
    height = std::max(1, height);
    if (mFramebuffer && width == mWidth && height == mHeight) return;
    if (!mFramebuffer) {
        mGl.GenFramebuffers(1, &mFramebuffer);
        mGl.GenRenderbuffers(1, &mColorBuffer);
    }
    mGl.BindRenderbuffer(GL_RENDERBUFFER, mColorBuffer);
    mGl.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    mGl.BindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
    mGl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, mColorBuffer);
    mWidth = width;
    mHeight = height;
    clear(color);
}

void ScreenFramebuffer::receive(unsigned framebuffer, int width, int height, int x, int y, std::uint32_t color) {
    // The stage colour shows only where the frame leaves the screen uncovered: clearing what the
    // frame then covers is wasted work, which a software renderer pays in full every frame.
    const bool covered = x <= 0 && y <= 0 && x + width >= mWidth && y + height >= mHeight;
    if (covered) {
        bindForDrawing();
    } else {
        clear(color);
    }
    mGl.BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    // GL rows run bottom-up: the picture's top row goes to screen row y from the top.
    const int bottom = mHeight - y - height;
    mGl.BlitFramebuffer(0, 0, width, height, x, bottom, x + width, bottom + height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

void ScreenFramebuffer::bindForDrawing() const {
    mGl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, mFramebuffer);
    mGl.Disable(GL_SCISSOR_TEST);
    mGl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void ScreenFramebuffer::clear(std::uint32_t color) const {
    bindForDrawing();
    clearDrawFramebuffer(mGl, color);
}

void ScreenFramebuffer::clearDrawFramebuffer(const GlFunctions& gl, std::uint32_t color) {
    gl.ClearColor(((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f, (color & 0xFF) / 255.0f, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
}

void ScreenFramebuffer::readFramebuffer(const GlFunctions& gl, unsigned framebuffer, int framebufferWidth,
                                        int framebufferHeight, BitmapData& target) {
    const int width = std::min(framebufferWidth, target.width());
    const int height = std::min(framebufferHeight, target.height());
    if (width <= 0 || height <= 0) return;
    std::vector<std::uint32_t> rows(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
    // GL rows run bottom-up: read the picture's top `height` rows and store them top row first.
    gl.ReadPixels(0, framebufferHeight - height, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, rows.data());
    auto pixels = target.pixels();
    for (int row = 0; row < height; ++row) {
        const std::uint32_t* source = rows.data() + static_cast<std::size_t>(height - 1 - row) * width;
        std::uint32_t* destination = pixels.data() + static_cast<std::size_t>(row) * target.width();
        for (int column = 0; column < width; ++column) destination[column] = source[column] | 0xFF000000u;
    }
}

}  // namespace platform
