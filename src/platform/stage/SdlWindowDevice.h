#pragma once

#include <cstdint>
#include <memory>

#include "platform/gpu/GlDevice.h"
#include "platform/stage/GlOverlay.h"
#include "platform/stage/Letterbox.h"
#include "platform/stage/ScreenFramebuffer.h"
#include "platform/stage/SdlDrawingWindow.h"

struct SDL_Window;

namespace platform {

class BitmapData;
class Stage;

// The OpenGL 3.3 core context of the stage's window. A presented frame lands on the screen
// framebuffer (the device screen in stage pixels), which is shown scaled to fit the window's
// pixels (aspect kept, centred, bars of the stage colour around it) with the native display list
// blended over it at the same scale, then the window swaps. show() shows the screen
// again without a new frame (the display list changed, the window was uncovered). The context
// draws into an SdlDrawingWindow, given the window's size as the stage last fitted it, within the
// limit. While the window is larger than its limit, nothing is drawn and nothing is swapped:
// frames still land on the screen framebuffer, to be shown once the window is back within the
// limit. The device owns its window, so the window lives as long as any context drawing into it.
class SdlWindowDevice : public GlDevice {
private:
    struct ConstructionKey {
        explicit ConstructionKey() = default;
    };
    struct ContextDeleter {
        void operator()(void* context) const noexcept;
    };
    using ContextHandle = std::unique_ptr<void, ContextDeleter>;

public:
    static constexpr double DEFAULT_REFRESH_RATE = 60.0;

    // Null when the window has no OpenGL 3.3 core context (the window was made for OpenGL).
    static std::shared_ptr<SdlWindowDevice> create(std::shared_ptr<SDL_Window> window, const Stage& stage);

    // Use create(); expects the context to be current.
    SdlWindowDevice(ConstructionKey, std::unique_ptr<SdlDrawingWindow> drawing, ContextHandle context,
                    const Stage& stage);
    ~SdlWindowDevice() override;

    void makeCurrent() override;
    void presentFrame(unsigned framebuffer, int width, int height) override;

    // Shows the screen and the display list; with a capture target, first copies the window's
    // picture into it (top-left area, top row first). False, showing nothing, while the window is
    // larger than its limit.
    bool show(BitmapData* capture = nullptr);
    // Whether show() would change what the window shows.
    bool overlayOutdated() const;
    // Asks for vertical sync, adaptive where the driver grants it, else plain; or turns it off.
    void useVerticalSync(bool wanted);
    bool synced() const noexcept { return mSynced; }
    // The refresh rate (Hz) of the window's display while synced (DEFAULT_REFRESH_RATE when the
    // display does not tell), else 0.
    double syncedRefreshRate() const;
    // How many times the window swapped.
    std::uint64_t framesShown() const noexcept { return mFramesShown; }
    // The stage is going away: presented frames are dropped from now on.
    void detachStage() noexcept { mStage = nullptr; }
    // The window now has this size in pixels: it is drawn at this size while within the limit,
    // and not at all beyond it.
    void fitWindow(int width, int height);
    // The size in pixels of what the window shows when drawn.
    void drawableSize(int& width, int& height) const { mDrawing->size(width, height); }
    // The largest width and height of a window this context draws whole: the smaller of its
    // largest renderbuffer and its largest viewport.
    int largestSide() const noexcept { return mLargestSide; }
    // The window is drawn into only while no larger than this, in pixels (the largest side until
    // set): a larger frame would take seconds and gigabytes on a software renderer, or end the
    // process in its rasterizer.
    void limitWindowSize(int width, int height) noexcept;

private:
    // Where the stage's screen lies in a window of this size, in pixels.
    Letterbox screenIn(int windowWidth, int windowHeight) const;

    // Declared in this order so that the GL objects go before the context and the context before
    // the window.
    std::unique_ptr<SdlDrawingWindow> mDrawing;
    ContextHandle mContext;
    // The EGL context behind SDL's, when SDL uses EGL: another EGL user (a headless device) may
    // have made its own context current without SDL knowing.
    void* mEglContext;
    const Stage* mStage;
    ScreenFramebuffer mScreen;
    GlOverlay mOverlay;
    int mLargestSide = 0;
    int mLargestWindowWidth = 0;
    int mLargestWindowHeight = 0;
    // Whether the window was within the limit when last fitted.
    bool mWithinLimit = true;
    bool mSynced = false;
    std::uint64_t mFramesShown = 0;
};

}  // namespace platform
