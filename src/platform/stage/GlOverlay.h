#pragma once

#include <cstdint>
#include <memory>

#include "platform/gpu/GlFunctions.h"
#include "platform/stage/Letterbox.h"

namespace platform {

class BitmapData;
class DisplayObject;

// Draws the native display list over a window's picture with OpenGL: the list is drawn with
// Cairo into a bitmap of the size the screen takes in the window, but never larger than the device
// screen (a larger window scales it up, as it does the game's frame), uploaded as a texture when
// it changed, and blended over that part of the window's framebuffer with premultiplied alpha. The user makes the GL context
// current and tells the device afterwards that GL state changed.
class GlOverlay {
public:
    explicit GlOverlay(const GlFunctions& gl) : mGl(gl) {}
    ~GlOverlay();
    GlOverlay(const GlOverlay&) = delete;
    GlOverlay& operator=(const GlOverlay&) = delete;

    // Whether the next draw would give a different picture than the last one.
    bool isOutdated(const DisplayObject& root, const Letterbox& view) const;
    // Draws `root`'s children, scaled by the view's scale, over the view's part of the bound draw
    // framebuffer (the window's pixels).
    void draw(const DisplayObject& root, const Letterbox& view);

private:
    void render(const DisplayObject& root, int width, int height, double scale);
    void createProgram();
    unsigned compile(unsigned type, const char* source) const;

    const GlFunctions& mGl;
    std::unique_ptr<BitmapData> mPicture;
    std::uint64_t mRevision = 0;
    double mScale = 0.0;
    bool mHasContent = false;
    unsigned mProgram = 0;
    unsigned mVertexArray = 0;
    unsigned mIndexBuffer = 0;
    unsigned mTexture = 0;
};

}  // namespace platform
