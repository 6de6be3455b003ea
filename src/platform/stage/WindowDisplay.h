#pragma once

namespace platform {

// SDL's video started on a display that shows windows, for as long as this lives: what a window
// game checks before it takes anything. SDL is offered only the video drivers of the displays the
// environment names (x11 for DISPLAY, wayland for WAYLAND_DISPLAY, in SDL's own order): left to
// itself, without a display (none named, or one that refuses the connection) it falls back on a
// driver that shows nothing (offscreen), where a window would play unseen. A video driver the
// user names in SDL_VIDEODRIVER is kept, whatever it shows. A display (or driver) that fails to start is
// tried once more before it counts as unable to show the window. An X display named alone is asked
// first whether it answers (DisplayProbe), so that one that refuses or breaks the connection is said
// why; one that breaks it while SDL opens it ends the process with the game's line, never with
// Xlib's exit. Until SDL's video runs, a signal says that the display has not answered
// (TerminationSignals).
class WindowDisplay {
public:
    // Throws Error, naming the display tried, SDL's reason and how to play without one, when no
    // display shows windows.
    WindowDisplay();
    ~WindowDisplay();
    WindowDisplay(const WindowDisplay&) = delete;
    WindowDisplay& operator=(const WindowDisplay&) = delete;
};

}  // namespace platform
