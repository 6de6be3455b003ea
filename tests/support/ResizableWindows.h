#pragma once

#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <cstdlib>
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

// Whether the tests' windows open on X11: SDL_VIDEODRIVER names x11 (the "_x11" tests of
// tests/CMakeLists.txt); read before SDL's video has started too.
inline bool windowsOnX11() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return driver != nullptr && std::string_view(driver) == "x11";
}

// The smallest rectangle holding every display, in window units.
inline SDL_Rect desktopBounds() {
    SDL_Rect desktop{0, 0, 0, 0};
    for (int display = 0; display < SDL_GetNumVideoDisplays(); ++display) {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(display, &bounds) == 0) SDL_UnionRect(&desktop, &bounds, &desktop);
    }
    return desktop;
}

// The largest window a stage allows, worked out apart from it: the smaller of the desktop and what
// the current GL context draws whole (its largest renderbuffer and viewport), in window units
// equal to pixels (as on X11).
inline SDL_Point largestWindowSize() {
    using GetIntegers = void (*)(GLenum, GLint*);
    const auto getIntegers = reinterpret_cast<GetIntegers>(SDL_GL_GetProcAddress("glGetIntegerv"));
    GLint renderbuffer = 0;
    GLint viewport[2] = {0, 0};
    getIntegers(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
    getIntegers(GL_MAX_VIEWPORT_DIMS, viewport);
    const SDL_Rect desktop = desktopBounds();
    return {std::min({desktop.w, renderbuffer, viewport[0]}), std::min({desktop.h, renderbuffer, viewport[1]})};
}

}  // namespace testsupport
