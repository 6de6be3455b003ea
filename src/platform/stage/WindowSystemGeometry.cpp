/*
 * Reads an SDL window's place, inside size and full-screen state. On X11 it asks the X server for
 * the window's attributes, the root position of its corner (0,0) and its _NET_WM_STATE. If any X
 * query fails, or under another video driver, SDL's own record fills every field.
 */
#include "platform/stage/WindowSystemGeometry.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace platform {

namespace {

// Whether the window's _NET_WM_STATE, which its window manager keeps, holds full screen.
bool fullScreenOnX11(Display* display, Window window) {
    const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    const Atom fullScreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    bool found = false;
    // Reads at most 64 atoms without deleting the property; a missing property comes back with
    // type None, so the type check leaves found false.
    if (XGetWindowProperty(display, window, state, 0, 64, False, XA_ATOM, &type, &format, &count, &left, &data) ==
            Success &&
        type == XA_ATOM && format == 32) {
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long index = 0; index < count && !found; ++index) found = atoms[index] == fullScreen;
    }
    // Freed whenever Xlib handed back a buffer, whether or not its type matched.
    if (data) XFree(data);
    return found;
}

}  // namespace

WindowSystemGeometry::WindowSystemGeometry(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    XWindowAttributes attributes;
    Window child = 0;
    // Translating the window's (0,0) to the root gives the inside's corner in root coordinates,
    // leaving the frame out.
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 &&
        XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) &&
        XTranslateCoordinates(info.info.x11.display, info.info.x11.window, attributes.root, 0, 0, &mX, &mY, &child)) {
        mWidth = attributes.width;
        mHeight = attributes.height;
        mFullScreen = fullScreenOnX11(info.info.x11.display, info.info.x11.window);
        return;
    }
    SDL_GetWindowPosition(window, &mX, &mY);
    SDL_GetWindowSize(window, &mWidth, &mHeight);
    mFullScreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
}

}  // namespace platform
