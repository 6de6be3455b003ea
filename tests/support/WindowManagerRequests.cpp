#include "support/WindowManagerRequests.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace testsupport {

namespace {

// The window's X11 connection and id; false under another video driver.
bool x11Window(SDL_Window* window, Display*& display, Window& id) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    display = info.info.x11.display;
    id = info.info.x11.window;
    return true;
}

void pushWindowEvent(SDL_Window* window, Uint8 kind, int data1 = 0, int data2 = 0) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = SDL_GetWindowID(window);
    event.window.event = kind;
    event.window.data1 = data1;
    event.window.data2 = data2;
    SDL_PushEvent(&event);
}

}  // namespace

void resizeFromOutside(SDL_Window* window, int width, int height) {
    Display* display = nullptr;
    Window id = 0;
    if (!x11Window(window, display, id)) {
        pushWindowEvent(window, SDL_WINDOWEVENT_SIZE_CHANGED, width, height);
        return;
    }
    XResizeWindow(display, id, static_cast<unsigned>(width), static_cast<unsigned>(height));
    // Until the server answers: the new size is then on its way to the application.
    XSync(display, False);
}

void sendWindowManagerClose(SDL_Window* window) {
    Display* display = nullptr;
    Window id = 0;
    if (!x11Window(window, display, id)) {
        pushWindowEvent(window, SDL_WINDOWEVENT_CLOSE);
        return;
    }
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = id;
    message.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    message.xclient.format = 32;
    message.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    message.xclient.data.l[1] = CurrentTime;
    // With no event mask the message goes to the client that made the window: the application.
    XSendEvent(display, id, False, NoEventMask, &message);
    XSync(display, False);
}

}  // namespace testsupport
