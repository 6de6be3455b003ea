/*
 * Reads an SDL window's drawable size, on X11 from the X server under a server grab that lasts
 * until this object is destroyed.
 */
#include "platform/stage/HeldWindowSize.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace platform {

HeldWindowSize::HeldWindowSize(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        Display* display = info.info.x11.display;
        // The grab comes before the query, so no other client can resize the window between the
        // query and the release.
        XGrabServer(display);
        ::Window root = 0;
        int x = 0;
        int y = 0;
        unsigned width = 0;
        unsigned height = 0;
        unsigned border = 0;
        unsigned depth = 0;
        if (XGetGeometry(display, info.info.x11.window, &root, &x, &y, &width, &height, &border, &depth)) {
            mGrabbed = display;
            mWidth = static_cast<int>(width);
            mHeight = static_cast<int>(height);
            // The grab is kept on success; the destructor releases it.
            return;
        }
        // The query failed, so the grab is dropped at once and SDL's drawable size is used
        // instead.
        XUngrabServer(display);
        XFlush(display);
    }
    SDL_GL_GetDrawableSize(window, &mWidth, &mHeight);
}

HeldWindowSize::~HeldWindowSize() {
    if (!mGrabbed) return;
    XUngrabServer(mGrabbed);
    XFlush(mGrabbed);
}

}  // namespace platform
