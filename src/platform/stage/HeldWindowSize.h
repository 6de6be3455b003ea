#pragma once

struct SDL_Window;
struct _XDisplay;

namespace platform {

// The size of an SDL window's drawable as its window system has it now, in pixels, held there
// while this lives. On X11 the size is asked of the X server, which grants any other client's
// resize at once when no window manager stands between, before SDL has read of it; the server is
// grabbed meanwhile, so that no other client resizes the window before the GL driver has read the
// window's size as well (it asks the server when a frame first draws into the window after a
// swap). Under other video drivers it is the size SDL knows. Main thread only; held no longer
// than up to that first drawing.
class HeldWindowSize {
public:
    explicit HeldWindowSize(SDL_Window* window);
    ~HeldWindowSize();
    HeldWindowSize(const HeldWindowSize&) = delete;
    HeldWindowSize& operator=(const HeldWindowSize&) = delete;

    int width() const noexcept { return mWidth; }
    int height() const noexcept { return mHeight; }

private:
    // The X server grabbed, if any.
    _XDisplay* mGrabbed = nullptr;
    int mWidth = 0;
    int mHeight = 0;
};

}  // namespace platform
