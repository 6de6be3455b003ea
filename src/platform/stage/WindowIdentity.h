#pragma once

#include <string_view>

struct SDL_Window;

namespace platform {

// What lets a desktop tell the game's window apart: its class (WM_CLASS on X11, the application id
// on Wayland), which equals the desktop entry's StartupWMClass so that a dock groups the running
// game with its launcher, and its icon (_NET_WM_ICON), the picture icons/window.png of the
// application directory.
class WindowIdentity {
public:
    static constexpr std::string_view WINDOW_CLASS = "com.vorn.quartzmeadow";
    static constexpr std::string_view ICON_FILE = "icons/window.png";

    WindowIdentity() = delete;

    // Names the windows to come; SDL reads the class from the environment when its video
    // subsystem starts, so this comes before every start of it.
    static void nameBeforeVideoStarts();
    // Gives the window the application's icon; a missing or unreadable icon leaves the desktop's
    // own, as the game plays the same without it.
    static void showIcon(SDL_Window* window);
};

}  // namespace platform
