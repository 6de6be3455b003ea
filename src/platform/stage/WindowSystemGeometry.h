#pragma once

struct SDL_Window;

namespace platform {

// Where an SDL window lies on the desktop, its size, in window units, and whether it is full
// screen, as its window system has them now. On X11 they are asked of the X server: SDL's own
// record takes a size, a place or full screen that SDL asked for as granted, even when a window
// manager refused it (or none runs to grant it), and then passes over the window's return to it.
// Under other video drivers they are what SDL knows.
class WindowSystemGeometry {
public:
    explicit WindowSystemGeometry(SDL_Window* window);

    // The top-left corner of the window's inside (its frame left out).
    int x() const noexcept { return mX; }
    int y() const noexcept { return mY; }
    int width() const noexcept { return mWidth; }
    int height() const noexcept { return mHeight; }
    // Whether its window manager shows it full screen (_NET_WM_STATE_FULLSCREEN on X11).
    bool fullScreen() const noexcept { return mFullScreen; }

private:
    int mX = 0;
    int mY = 0;
    int mWidth = 0;
    int mHeight = 0;
    bool mFullScreen = false;
};

}  // namespace platform
