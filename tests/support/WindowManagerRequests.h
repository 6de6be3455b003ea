#pragma once

#include <SDL_rect.h>

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;

namespace testsupport {

// What a window manager (or another client of the window system) asks of a window, sent as it
// would send it, and what it reads of the window. On X11 the requests go to the X server from a
// connection of their own, as another client's do: a resize the server grants at once (no window
// manager stands between), and the WM_DELETE_WINDOW message of a window manager's close. Under
// other video drivers, which have no other clients, the window events SDL makes of them are
// queued instead, and what is read is what SDL knows.

// Resizes the window to width x height from outside the application; once it returns, the
// application's connection has the news waiting.
void resizeFromOutside(SDL_Window* window, int width, int height);
// Moves the window's top-left corner to x, y of the desktop from outside the application, likewise.
void moveFromOutside(SDL_Window* window, int x, int y);
// Asks the application to close the window, as a window manager's close button does.
void sendWindowManagerClose(SDL_Window* window);
// On X11, gives the window the keyboard's focus and presses or lets go of the key of the keysym on
// the X server's own keyboard (XTest), as a player does; once it returns, the server has made the
// key's event, stamped with its time. False under other video drivers, which have no server.
bool pressKeyOnTheServer(SDL_Window* window, unsigned long keySymbol, bool down);
// Where the window lies on the desktop and its size, as the window system has them now.
SDL_Rect windowSystemGeometry(SDL_Window* window);
// Asks the window manager, on X11, to show the window full screen or to stop, as a desktop's own
// key or a pager asks it (a _NET_WM_STATE message from another client); false under other video
// drivers, where no other client can ask.
bool askFullScreenFromOutside(SDL_Window* window, bool fullScreen);
// Whether the window is full screen as its window manager marks it (_NET_WM_STATE on X11, what SDL
// knows elsewhere).
bool shownFullScreen(SDL_Window* window);
// A window manager, on X11, that refuses every resize and move of the window that its application
// asks for, for as long as it lives: the X server hands it the request instead of granting it (a
// connection of the test's own redirects the requests for the desktop's windows). Under other
// video drivers it refuses and counts nothing.
class RefusingWindowManager {
public:
    explicit RefusingWindowManager(SDL_Window* window);
    ~RefusingWindowManager();
    RefusingWindowManager(const RefusingWindowManager&) = delete;
    RefusingWindowManager& operator=(const RefusingWindowManager&) = delete;

    // How many resizes (moves) the application asked for since the last call of this function,
    // once the X server has handled what the application sent so far.
    int takeAskedResizes();
    int takeAskedMoves();

private:
    // Counts what the X server redirected so far.
    void countAsked();

    SDL_Window* mWindow;
    int mAskedResizes = 0;
    int mAskedMoves = 0;
};

// The largest size the window tells window managers it may take (its WM_NORMAL_HINTS on X11, what
// SDL keeps elsewhere); {0, 0} when it tells none.
SDL_Point maximumSizeHint(SDL_Window* window);

// The class the window gives window managers and docks (the class half of its WM_CLASS on X11);
// empty when it gives none or not on X11.
std::string windowClass(SDL_Window* window);

// One picture of the icon the window gives window managers, as straight ARGB pixels row by row.
struct WindowIcon {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
};
// Every picture of the window's icon (its _NET_WM_ICON on X11), in the property's order; empty
// when it gives none or not on X11.
std::vector<WindowIcon> windowIcons(SDL_Window* window);

}  // namespace testsupport
