#pragma once

#include <SDL.h>

#include <string_view>

namespace testsupport {

// Header-only. Whether a window's GL surface follows the window's size, once SDL's video has
// started: not under SDL's offscreen driver, whose surface keeps the window's first size. The
// tests of resized windows skip themselves there and run in a virtual X display instead (the
// "_x11" tests of tests/CMakeLists.txt).
inline bool windowSurfacesFollowTheirSize() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && std::string_view(driver) != "offscreen";
}

}  // namespace testsupport
