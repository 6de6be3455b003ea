#pragma once

struct SDL_Window;

namespace platform {

// The size of an SDL window, in window units, as its window system has it now. On X11 it is asked
// of the X server: SDL's own record takes a size that SDL asked for as granted, even when a
// window manager refused it, and then passes over the window's return to that size. Under other
// video drivers it is the size SDL knows.
class WindowSystemSize {
public:
    explicit WindowSystemSize(SDL_Window* window);

    int width() const noexcept { return mWidth; }
    int height() const noexcept { return mHeight; }

private:
    int mWidth = 0;
    int mHeight = 0;
};

}  // namespace platform
