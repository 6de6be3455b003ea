#pragma once

struct SDL_Window;

namespace testsupport {

// What a window manager (or another client of the window system) asks of a window, sent as it
// would send it. On X11 the requests go to the X server: a resize the server grants at once (no
// window manager stands between), and the WM_DELETE_WINDOW message of a window manager's close.
// Under other video drivers, which have no other clients, the window events SDL makes of them are
// queued instead.

// Resizes the window to width x height from outside the application.
void resizeFromOutside(SDL_Window* window, int width, int height);
// Asks the application to close the window, as a window manager's close button does.
void sendWindowManagerClose(SDL_Window* window);

}  // namespace testsupport
