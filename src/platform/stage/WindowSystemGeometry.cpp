#include "platform/stage/WindowSystemGeometry.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace platform {

WindowSystemGeometry::WindowSystemGeometry(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    XWindowAttributes attributes;
    Window child = 0;
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 &&
        XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) &&
        XTranslateCoordinates(info.info.x11.display, info.info.x11.window, attributes.root, 0, 0, &mX, &mY, &child)) {
        mWidth = attributes.width;
        mHeight = attributes.height;
        return;
    }
    SDL_GetWindowPosition(window, &mX, &mY);
    SDL_GetWindowSize(window, &mWidth, &mHeight);
}

}  // namespace platform
