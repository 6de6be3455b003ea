/*
 * Plays the part of a window manager or another X client against an SDL window, and reads back
 * what the window system holds for it. Every function first asks x11Window for the window's
 * connection and id; without X11 it queues the matching SDL window event instead, or reads what
 * SDL reports. On X11 the requests go out on outsideConnection, a second connection opened once
 * per process, so the server treats them as another client's. XSync on that connection and then on
 * the application's orders the round trips, so results are in place on return.
 * RefusingWindowManager redirects configure requests for the root's children to that connection
 * and counts them in countAsked.
 */
#include "support/WindowManagerRequests.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <utility>

#include "support/DisplayServer.h"

namespace testsupport {

namespace {

// The window's X11 connection and id; false under another video driver.
bool x11Window(SDL_Window* window, Display*& display, Window& id) {
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo fails unless the version field is filled in first, so this line must
    // stay before the call.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    display = info.info.x11.display;
    id = info.info.x11.window;
    return true;
}

// A connection of this process's own to the X server of `application`, as another client has,
// open until the process ends (the application's own if none opens).
Display* outsideConnection(Display* application) {
    // A function-local static, so it is opened on the first call only, with the display name of
    // whichever application connection came first; later calls reuse it whatever connection they
    // pass. A failed open is remembered too, and every later call then falls back to the
    // application's own connection.
    static Display* const outside = XOpenDisplay(XDisplayString(application));
    return outside ? outside : application;
}

// Builds the event SDL would make itself when the window system reports a change; data1 and data2
// carry a size or a position, and they stay 0 for a close.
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
    // Without X11 nothing is resized: only a SIZE_CHANGED event with the asked width and height is
    // queued for the application to handle.
    if (!x11Window(window, display, id)) {
        pushWindowEvent(window, SDL_WINDOWEVENT_SIZE_CHANGED, width, height);
        return;
    }
    Display* outside = outsideConnection(display);
    XResizeWindow(outside, id, static_cast<unsigned>(width), static_cast<unsigned>(height));
    // Until the server has granted it, then until the application's connection has read the news.
    XSync(outside, False);
    XSync(display, False);
}

void moveFromOutside(SDL_Window* window, int x, int y) {
    Display* display = nullptr;
    Window id = 0;
    if (!x11Window(window, display, id)) {
        pushWindowEvent(window, SDL_WINDOWEVENT_MOVED, x, y);
        return;
    }
    Display* outside = outsideConnection(display);
    // Syncs in the same order as a resize: the outside connection first, so the move is done
    // before the application's round trip.
    XMoveWindow(outside, id, x, y);
    XSync(outside, False);
    XSync(display, False);
}

void sendWindowManagerClose(SDL_Window* window) {
    Display* display = nullptr;
    Window id = 0;
    if (!x11Window(window, display, id)) {
        pushWindowEvent(window, SDL_WINDOWEVENT_CLOSE);
        return;
    }
    // Only the application's connection is synced here, after the close is handed to the outside
    // connection.
    DisplayServer::sendCloseFrom(outsideConnection(display), id);
    XSync(display, False);
}

bool pressKeyOnTheServer(SDL_Window* window, unsigned long keySymbol, bool down) {
    Display* display = nullptr;
    Window id = 0;
    if (!x11Window(window, display, id)) return false;
    Display* outside = outsideConnection(display);
    // The key event goes to the focused window, so focus is set first on the same connection;
    // RevertToParent sends focus to the parent if the window becomes unviewable.
    XSetInputFocus(outside, id, RevertToParent, CurrentTime);
    XTestFakeKeyEvent(outside, XKeysymToKeycode(outside, keySymbol), down ? True : False, CurrentTime);
    // Unlike a resize, only the outside connection is synced: the event exists on the server, and
    // the application reads it in its own time.
    XSync(outside, False);
    return true;
}

SDL_Rect windowSystemGeometry(SDL_Window* window) {
    SDL_Rect geometry{0, 0, 0, 0};
    Display* display = nullptr;
    Window id = 0;
    if (!x11Window(window, display, id)) {
        SDL_GetWindowPosition(window, &geometry.x, &geometry.y);
        SDL_GetWindowSize(window, &geometry.w, &geometry.h);
        return geometry;
    }
    Display* outside = outsideConnection(display);
    XWindowAttributes attributes;
    // If the attributes cannot be read, the rectangle stays all zero.
    if (!XGetWindowAttributes(outside, id, &attributes)) return geometry;
    Window child = 0;
    // attributes.x and y would be relative to the parent, which is a frame once a window manager
    // reparents the window; translating the origin to the root gives desktop coordinates. A window
    // at 5, 7 in a borderless frame at 100, 200 comes out at 105, 207.
    XTranslateCoordinates(outside, id, attributes.root, 0, 0, &geometry.x, &geometry.y, &child);
    geometry.w = attributes.width;
    geometry.h = attributes.height;
    return geometry;
}

bool askFullScreenFromOutside(SDL_Window* window, bool fullScreen) {
    Display* display = nullptr;
    Window id = 0;
    if (!x11Window(window, display, id)) return false;
    Display* outside = outsideConnection(display);
    // Value-initialised, so data.l[2] (no second state to change) and data.l[4] stay 0.
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = id;
    message.xclient.message_type = XInternAtom(outside, "_NET_WM_STATE", False);
    message.xclient.format = 32;
    message.xclient.data.l[0] = fullScreen ? 1 : 0;  // _NET_WM_STATE_ADD, _NET_WM_STATE_REMOVE
    message.xclient.data.l[1] = static_cast<long>(XInternAtom(outside, "_NET_WM_STATE_FULLSCREEN", False));
    message.xclient.data.l[3] = 2;  // from a pager or the desktop, not from the application
    // Sent to the root with both masks, as the _NET_WM_STATE convention asks, so the client
    // holding substructure redirect there, the window manager, receives it.
    XSendEvent(outside, DefaultRootWindow(outside), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &message);
    XSync(outside, False);
    return true;
}

bool shownFullScreen(SDL_Window* window) {
    Display* display = nullptr;
    Window id = 0;
    if (!x11Window(window, display, id)) return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    Display* outside = outsideConnection(display);
    const Atom fullScreen = XInternAtom(outside, "_NET_WM_STATE_FULLSCREEN", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    bool shown = false;
    // Reads up to 64 atoms of _NET_WM_STATE. A missing property comes back with format 0, so the
    // format check leaves shown false.
    if (XGetWindowProperty(outside, id, XInternAtom(outside, "_NET_WM_STATE", False), 0, 64, False, XA_ATOM, &type,
                           &format, &count, &left, &data) == Success &&
        format == 32) {
        // Xlib hands format-32 data back as an array of longs, which Atom matches in size, so the
        // buffer can be read directly as atoms.
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        shown = std::find(atoms, atoms + count, fullScreen) != atoms + count;
    }
    // Freed whatever the outcome, since the call can hand back a buffer even when the format check
    // fails.
    if (data) XFree(data);
    return shown;
}

RefusingWindowManager::RefusingWindowManager(SDL_Window* window) : mWindow(window) {
    Display* display = nullptr;
    Window id = 0;
    if (!x11Window(window, display, id)) return;
    Display* outside = outsideConnection(display);
    // XSelectInput replaces this connection's earlier mask on the root; syncing puts the redirect
    // in force before the constructor returns, so any later configure request the application
    // makes reaches this connection instead of being granted.
    XSelectInput(outside, DefaultRootWindow(outside), SubstructureRedirectMask);
    XSync(outside, False);
}

RefusingWindowManager::~RefusingWindowManager() {
    Display* display = nullptr;
    Window id = 0;
    if (!x11Window(mWindow, display, id)) return;
    // Drains the requests still queued while the redirect is held; their counts are thrown away.
    takeAskedResizes();
    Display* outside = outsideConnection(display);
    XSelectInput(outside, DefaultRootWindow(outside), NoEventMask);
    XSync(outside, False);
}

// Both takers run countAsked, which adds to both counters. A request with width and x in its mask
// adds 1 to each: takeAskedResizes returns 1, and the move waits until takeAskedMoves returns it.
int RefusingWindowManager::takeAskedResizes() {
    countAsked();
    const int asked = mAskedResizes;
    mAskedResizes = 0;
    return asked;
}

int RefusingWindowManager::takeAskedMoves() {
    countAsked();
    const int asked = mAskedMoves;
    mAskedMoves = 0;
    return asked;
}

void RefusingWindowManager::countAsked() {
    Display* display = nullptr;
    Window id = 0;
    if (!x11Window(mWindow, display, id)) return;
    Display* outside = outsideConnection(display);
    // Until the server has handled the application's requests, then has sent what it redirected.
    XSync(display, False);
    XSync(outside, False);
    while (XPending(outside) > 0) {
        XEvent event;
        XNextEvent(outside, &event);
        const XConfigureRequestEvent& request = event.xconfigurerequest;
        // Other event types and requests for other windows are dropped, not put back. Nothing
        // re-sends a request with XConfigureWindow, so each request counted here stays refused.
        if (event.type != ConfigureRequest || request.window != id) continue;
        // A bool adds 1: a request changing both width and height counts as one resize, and one
        // touching only the border or stacking counts as nothing.
        mAskedResizes += (request.value_mask & (CWWidth | CWHeight)) != 0;
        mAskedMoves += (request.value_mask & (CWX | CWY)) != 0;
    }
}

SDL_Point maximumSizeHint(SDL_Window* window) {
    SDL_Point largest{0, 0};
    Display* display = nullptr;
    Window id = 0;
    if (!x11Window(window, display, id)) {
        SDL_GetWindowMaximumSize(window, &largest.x, &largest.y);
        return largest;
    }
    XSizeHints hints{};
    long supplied = 0;
    // The supplied mask is not consulted; only PMaxSize in the hints decides, otherwise the result
    // stays {0, 0}.
    if (XGetWMNormalHints(outsideConnection(display), id, &hints, &supplied) && (hints.flags & PMaxSize)) {
        largest = {hints.max_width, hints.max_height};
    }
    return largest;
}

std::string windowClass(SDL_Window* window) {
    Display* display = nullptr;
    Window id = 0;
    if (!x11Window(window, display, id)) return {};
    XClassHint hint{};
    if (!XGetClassHint(outsideConnection(display), id, &hint)) return {};
    // res_class can be null when the property lacks it; the result is then empty. Both strings are
    // Xlib's to be freed with XFree.
    const std::string name = hint.res_class ? hint.res_class : "";
    XFree(hint.res_name);
    XFree(hint.res_class);
    return name;
}

std::vector<WindowIcon> windowIcons(SDL_Window* window) {
    Display* display = nullptr;
    Window id = 0;
    if (!x11Window(window, display, id)) return {};
    Display* outside = outsideConnection(display);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const Atom property = XInternAtom(outside, "_NET_WM_ICON", False);
    // Asks for up to 1 << 24 longs, enough for every picture in one read, and does not delete the
    // property.
    if (XGetWindowProperty(outside, id, property, 0, 1L << 24, False, XA_CARDINAL, &type, &format, &count, &remaining,
                           &data) != Success || !data) {
        return {};
    }
    // A property of format 32 comes as longs, each holding one value: each picture's width and
    // height, then its pixels.
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    std::vector<WindowIcon> icons;
    // The header check (at + 2 <= count) keeps a width and height from being read past the end,
    // and since at grows by at least 2 each pass the loop always ends. For a format other than 32
    // nothing is read and the result is empty.
    for (unsigned long at = 0; format == 32 && at + 2 <= count;) {
        WindowIcon icon;
        icon.width = static_cast<int>(values[at]);
        icon.height = static_cast<int>(values[at + 1]);
        at += 2;
        // The pixel count is cut to what remains, so a short last picture keeps only the values
        // present: with count 5 holding 2, 2 and three pixels, the icon is 2 x 2 with 3 argb
        // values.
        const unsigned long pixels = std::min<unsigned long>(count - at, static_cast<unsigned long>(icon.width) * icon.height);
        for (unsigned long index = 0; index < pixels; ++index) icon.argb.push_back(static_cast<std::uint32_t>(values[at + index]));
        at += pixels;
        icons.push_back(std::move(icon));
    }
    XFree(data);
    return icons;
}

}  // namespace testsupport
