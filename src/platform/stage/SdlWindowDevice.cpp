/*
 * Draws the stage into an SDL window through an OpenGL context. create first tries a context in a
 * drawing window inside the SDL window, then falls back to one for the whole window, and returns
 * null if neither exists or construction throws. The constructor loads the GL functions, records
 * the largest side the context can draw, caps the window at it and starts without vertical sync.
 * presentFrame copies a rendered framebuffer into the screen framebuffer and calls show. show
 * blits that framebuffer letterboxed into the window, draws the overlay, optionally reads a
 * capture and swaps; fitWindow records whether the window's size exceeds the cap, and show draws
 * nothing while it does.
 */
#include "platform/stage/SdlWindowDevice.h"

#include <EGL/egl.h>
#include <SDL.h>

#include <algorithm>
#include <string>

#include "platform/app/Trace.h"
#include "platform/media/BitmapData.h"
#include "platform/stage/Stage.h"
#include "platform/stage/SwapInterval.h"
#include "platform/util/NumberConversion.h"

namespace platform {

namespace {

// Takes the smallest of the renderbuffer limit and both viewport dimensions, e.g. 16384 with
// viewport 16384×8192 gives 8192; a query that writes nothing leaves its 0, and the result is then
// 1.
int largestSideOf(const GlFunctions& gl) {
    GLint renderbuffer = 0;
    GLint viewport[2] = {0, 0};
    gl.GetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
    gl.GetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    return std::max(1, std::min({renderbuffer, viewport[0], viewport[1]}));
}

}  // namespace

std::shared_ptr<SdlWindowDevice> SdlWindowDevice::create(std::shared_ptr<SDL_Window> window, const Stage& stage) {
    std::unique_ptr<SdlDrawingWindow> drawing = SdlDrawingWindow::inside(window);
    // A context is tried inside only when SdlDrawingWindow::inside gave a drawing window.
    ContextHandle context(drawing ? SDL_GL_CreateContext(drawing->sdlWindow()) : nullptr);
    if (drawing && !context) {
        trace(std::string("[platform] The window is drawn into directly: no OpenGL context draws inside it: ") +
              SDL_GetError());
    }
    // Falling back replaces any inner drawing window with one for the whole SDL window.
    if (!context) {
        drawing = SdlDrawingWindow::whole(std::move(window));
        context.reset(SDL_GL_CreateContext(drawing->sdlWindow()));
    }
    if (!context) {
        trace(std::string("[platform] No OpenGL context for the window: ") + SDL_GetError());
        return nullptr;
    }
    // A constructor that throws becomes a traced null, like a missing context.
    try {
        return std::make_shared<SdlWindowDevice>(ConstructionKey(), std::move(drawing), std::move(context), stage);
    } catch (const std::exception& error) {
        trace(std::string("[platform] The window's OpenGL context is not usable: ") + error.what());
        return nullptr;
    }
}

// mEglContext records the EGL context current right after SDL_GL_CreateContext made this one
// current; makeCurrent compares against it.
SdlWindowDevice::SdlWindowDevice(ConstructionKey, std::unique_ptr<SdlDrawingWindow> drawing, ContextHandle context,
                                 const Stage& stage)
    : mDrawing(std::move(drawing)),
      mContext(std::move(context)),
      mEglContext(eglGetCurrentContext()),
      mStage(&stage),
      mScreen(gl()),
      mOverlay(gl()) {
    loadFunctions([](const char* name) { return SDL_GL_GetProcAddress(name); });
    mLargestSide = largestSideOf(gl());
    // Both sides start capped at the context's largest side; later calls can lower either side but
    // never raise it above that.
    limitWindowSize(mLargestSide, mLargestSide);
    // Frames are paced by the run loop's timer until vertical sync is asked for.
    useVerticalSync(false);
}

// The screen and the overlay free their GL objects after this, while the context is current.
SdlWindowDevice::~SdlWindowDevice() { claim(nullptr); }

void SdlWindowDevice::ContextDeleter::operator()(void* context) const noexcept { SDL_GL_DeleteContext(context); }

void SdlWindowDevice::makeCurrent() {
    // Switches only when SDL's or EGL's current context differs, so repeated calls cost two
    // queries.
    if (SDL_GL_GetCurrentContext() != mContext.get() || eglGetCurrentContext() != mEglContext) {
        SDL_GL_MakeCurrent(mDrawing->sdlWindow(), mContext.get());
    }
}

void SdlWindowDevice::useVerticalSync(bool wanted) {
    makeCurrent();
    // The swap interval is set on this context, so it must be current first; any choice but NONE
    // counts as synced.
    mSynced = SwapInterval::choose(wanted, SDL_GL_SetSwapInterval) != SwapInterval::NONE;
}

double SdlWindowDevice::syncedRefreshRate() const {
    if (!mSynced) return 0.0;
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(mDrawing->sdlWindow());
    // An unknown display, mode or zero refresh rate yields DEFAULT_REFRESH_RATE instead.
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
        return mode.refresh_rate;
    }
    return DEFAULT_REFRESH_RATE;
}

void SdlWindowDevice::presentFrame(unsigned framebuffer, int width, int height) {
    if (!mStage) return;
    mScreen.ensureSize(mStage->stageWidth(), mStage->stageHeight(), mStage->color());
    const Stage3D& surface = *mStage->stage3Ds().front();
    // The frame lands at the first Stage3D's position on the stage.
    mScreen.receive(framebuffer, width, height, toInt32(surface.x()), toInt32(surface.y()), mStage->color());
    show();
}

void SdlWindowDevice::fitWindow(int width, int height) {
    // With a cap of 8192, a 10000×600 window is drawn at 8192×600 and mWithinLimit turns false, so
    // show draws nothing until the window fits again.
    mWithinLimit = width <= mLargestWindowWidth && height <= mLargestWindowHeight;
    mDrawing->resize(std::clamp(width, 1, mLargestWindowWidth), std::clamp(height, 1, mLargestWindowHeight));
}

void SdlWindowDevice::limitWindowSize(int width, int height) noexcept {
    mLargestWindowWidth = std::min(width, mLargestSide);
    mLargestWindowHeight = std::min(height, mLargestSide);
}

Letterbox SdlWindowDevice::screenIn(int windowWidth, int windowHeight) const {
    return Letterbox(mStage->stageWidth(), mStage->stageHeight(), windowWidth, windowHeight);
}

bool SdlWindowDevice::overlayOutdated() const {
    if (!mStage) return false;
    int width = 0;
    int height = 0;
    drawableSize(width, height);
    return mOverlay.isOutdated(*mStage, screenIn(width, height));
}

bool SdlWindowDevice::show(BitmapData* capture) {
    // Returns false without drawing or counting a frame.
    if (!mStage || !mWithinLimit) return false;
    claim(nullptr);
    mScreen.ensureSize(mStage->stageWidth(), mStage->stageHeight(), mStage->color());
    const GlFunctions& functions = gl();
    int width = 0;
    int height = 0;
    drawableSize(width, height);
    const Letterbox view = screenIn(width, height);
    functions.BindFramebuffer(GL_READ_FRAMEBUFFER, mScreen.name());
    functions.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    functions.Disable(GL_SCISSOR_TEST);
    functions.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    ScreenFramebuffer::clearDrawFramebuffer(functions, mStage->color());
    // GL counts rows from the bottom of the window.
    const int bottom = view.windowHeight() - view.y() - view.height();
    functions.BlitFramebuffer(0, 0, mScreen.width(), mScreen.height(), view.x(), bottom, view.x() + view.width(),
                              bottom + view.height(), GL_COLOR_BUFFER_BIT, GL_LINEAR);
    mOverlay.draw(*mStage, view);
    if (capture) {
        // The capture is read from the back buffer before the swap, whose contents are undefined
        // after it.
        ScreenFramebuffer::readFramebuffer(functions, 0, view.windowWidth(), view.windowHeight(), *capture);
    }
    SDL_GL_SwapWindow(mDrawing->sdlWindow());
    ++mFramesShown;
    claim(nullptr);
    return true;
}

}  // namespace platform
