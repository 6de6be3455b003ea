/*
 * Reads an SDL window's size from the X server's window attributes on X11, and from SDL's record
 * otherwise or when that query fails.
 */
#include "platform/stage/WindowSystemSize.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace platform {

WindowSystemSize::WindowSystemSize(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    XWindowAttributes attributes;
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 &&
        XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes)) {
        mWidth = attributes.width;
        mHeight = attributes.height;
        return;
    }
    SDL_GetWindowSize(window, &mWidth, &mHeight);
}

}  // namespace platform
