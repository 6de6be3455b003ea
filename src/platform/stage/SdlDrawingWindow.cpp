/*
 * Gives the OpenGL context the window it draws into: `whole` wraps the stage's SDL window itself,
 * while `inside` creates an X child window at the parent's top-left and has SDL wrap it as a
 * foreign OpenGL window. A non-null `mDisplay` marks the child case, and `resize` and `size` then
 * work on the recorded `mWidth` and `mHeight`. Otherwise `resize` does nothing and `size` asks SDL
 * for the drawable. The destructor releases SDL's handle before the X window it wraps.
 */
#include "platform/stage/SdlDrawingWindow.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <string>

#include "platform/app/Trace.h"

namespace platform {

SdlDrawingWindow::SdlDrawingWindow(std::shared_ptr<SDL_Window> window) : mWindow(std::move(window)) {}

// Leaves `mDisplay` null, so `resize` sends nothing and `size` asks SDL.
std::unique_ptr<SdlDrawingWindow> SdlDrawingWindow::whole(std::shared_ptr<SDL_Window> window) {
    return std::unique_ptr<SdlDrawingWindow>(new SdlDrawingWindow(std::move(window)));
}

std::unique_ptr<SdlDrawingWindow> SdlDrawingWindow::inside(std::shared_ptr<SDL_Window> window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // `SDL_GetWindowWMInfo` reads the version that `SDL_VERSION` filled in just above; without it
    // the query fails.
    if (!SDL_GetWindowWMInfo(window.get(), &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    std::unique_ptr<SdlDrawingWindow> drawing(new SdlDrawingWindow(std::move(window)));
    Display* display = info.info.x11.display;
    // The child starts at the parent's current size.
    SDL_GetWindowSize(drawing->mWindow.get(), &drawing->mWidth, &drawing->mHeight);
    // The parent's visual, which SDL chose for OpenGL. Exposures only: the X server passes input
    // on to the parent, whose events SDL reads.
    XSetWindowAttributes attributes{};
    attributes.event_mask = ExposureMask;
    drawing->mInsideId = XCreateWindow(display, info.info.x11.window, 0, 0, static_cast<unsigned>(drawing->mWidth),
                                       static_cast<unsigned>(drawing->mHeight), 0, CopyFromParent, InputOutput,
                                       CopyFromParent, CWEventMask, &attributes);
    // Set before SDL wraps the window, so that when wrapping fails the destructor still destroys
    // the X window made above.
    drawing->mDisplay = display;
    XMapWindow(display, drawing->mInsideId);
    SDL_SetHint(SDL_HINT_VIDEO_FOREIGN_WINDOW_OPENGL, "1");
    // SDL takes the X window id as a pointer-sized handle.
    drawing->mInside = SDL_CreateWindowFrom(reinterpret_cast<const void*>(drawing->mInsideId));
    if (!drawing->mInside) {
        trace(std::string("[platform] The window is drawn into directly: SDL takes no window inside it: ") +
              SDL_GetError());
        return nullptr;
    }
    return drawing;
}

SdlDrawingWindow::~SdlDrawingWindow() {
    if (mInside) SDL_DestroyWindow(mInside);
    if (!mDisplay) return;
    XDestroyWindow(mDisplay, mInsideId);
    XFlush(mDisplay);
}

SDL_Window* SdlDrawingWindow::sdlWindow() const noexcept { return mInside ? mInside : mWindow.get(); }

void SdlDrawingWindow::resize(int width, int height) {
    // An unchanged size sends nothing to the server.
    if (!mDisplay || (width == mWidth && height == mHeight)) return;
    mWidth = width;
    mHeight = height;
    // Sent on SDL's connection, which the GL driver asks for the size: it finds the new one.
    XResizeWindow(mDisplay, mInsideId, static_cast<unsigned>(width), static_cast<unsigned>(height));
}

void SdlDrawingWindow::size(int& width, int& height) const {
    if (mDisplay) {
        width = mWidth;
        height = mHeight;
        return;
    }
    // Pixels, which on a high-density display outnumber the window's units.
    SDL_GL_GetDrawableSize(mWindow.get(), &width, &height);
}

}  // namespace platform
