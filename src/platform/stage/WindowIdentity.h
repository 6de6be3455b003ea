#pragma once

#include <array>
#include <string>
#include <string_view>

struct SDL_Window;

namespace platform {

// What lets a desktop tell the game's window apart: its class (WM_CLASS on X11, the application id
// on Wayland), which equals the desktop entry's StartupWMClass so that a dock groups the running
// game with its launcher, and its icon (_NET_WM_ICON), the pictures icons/<size>.png of the
// application directory, one drawn for each size so that a taskbar picks the one it shows rather
// than shrinking a large one.
class WindowIdentity {
public:
    static constexpr std::string_view WINDOW_CLASS = "com.vorn.quartzmeadow";
    // The sizes, in pixels, the window offers its icon at.
    static constexpr std::array<int, 6> ICON_SIZES = {16, 32, 48, 64, 128, 256};

    WindowIdentity() = delete;

    // The icon's picture of `size` pixels, relative to the application directory.
    static std::string iconFile(int size);
    // Names the windows to come; SDL reads the class from the environment when its video
    // subsystem starts, so this comes before every start of it.
    static void nameBeforeVideoStarts();
    // Gives the window the application's icon at every size of ICON_SIZES that can be read (on
    // X11; elsewhere SDL's one picture, the largest); without any the desktop's own stays, as the
    // game plays the same without it.
    static void showIcon(SDL_Window* window);
};

}  // namespace platform
