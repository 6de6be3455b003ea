#pragma once

#include <memory>

struct SDL_Window;
struct _XDisplay;

namespace platform {

// The window an OpenGL context draws the stage's window with. On X11 it is a window of its own
// inside the stage's window, at its top-left corner, whose size the stage alone sets (resize):
// window managers, and any program when there is none, resize the stage's window and never this
// one, so the GL driver, which asks the X server for the size of what it draws into, never finds
// it larger than the stage made it, whatever size the stage's window was given meanwhile (a window
// larger than the driver draws ends the process in its rasterizer), and nothing needs to hold the
// server still between the stage's look at the size and the driver's. Input and focus stay with
// the stage's window: this one takes no input, so the X server passes it on to its parent.
// Elsewhere (other video drivers, or SDL's EGL on X11, which draws into no foreign window) it is
// the stage's window itself, whose size its window system sets. Main thread only.
class SdlDrawingWindow {
public:
    // Inside the stage's window; null when not on X11 or when the window cannot be made.
    static std::unique_ptr<SdlDrawingWindow> inside(std::shared_ptr<SDL_Window> window);
    // The stage's window itself.
    static std::unique_ptr<SdlDrawingWindow> whole(std::shared_ptr<SDL_Window> window);

    ~SdlDrawingWindow();
    SdlDrawingWindow(const SdlDrawingWindow&) = delete;
    SdlDrawingWindow& operator=(const SdlDrawingWindow&) = delete;

    // What SDL's GL functions take: the SDL window of the window drawn into.
    SDL_Window* sdlWindow() const noexcept;
    // Gives a window of its own this size, in pixels; the stage's window itself keeps the size its
    // window system gives it.
    void resize(int width, int height);
    // The size of the window drawn into, in pixels.
    void size(int& width, int& height) const;

private:
    explicit SdlDrawingWindow(std::shared_ptr<SDL_Window> window);

    // The stage's window, kept open while this draws into it or inside it.
    std::shared_ptr<SDL_Window> mWindow;
    // A window of its own: SDL's handle of it, its X connection (SDL's) and its id.
    SDL_Window* mInside = nullptr;
    _XDisplay* mDisplay = nullptr;
    unsigned long mInsideId = 0;
    int mWidth = 0;
    int mHeight = 0;
};

}  // namespace platform
