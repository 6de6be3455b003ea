/*
 * Logs the window-system size of the window at every SDL_GL_SwapWindow, read before the real swap
 * runs; takeSwappedFrames moves the log out, leaving it empty.
 */
#include "support/SwappedFrames.h"

#include <SDL.h>
#include <dlfcn.h>

#include "support/WindowManagerRequests.h"

namespace {

std::vector<SDL_Point>& swappedFrames() {
    static std::vector<SDL_Point> frames;
    return frames;
}

}  // namespace

namespace testsupport {

std::vector<SDL_Point> takeSwappedFrames() {
    std::vector<SDL_Point> taken;
    taken.swap(swappedFrames());
    return taken;
}

}  // namespace testsupport

// Called in place of SDL's own, which it calls in turn.
extern "C" void SDL_GL_SwapWindow(SDL_Window* window) {
    using Swap = void (*)(SDL_Window*);
    static const auto sdlSwap = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    // Only width and height are kept, stored as an SDL_Point.
    const SDL_Rect geometry = testsupport::windowSystemGeometry(window);
    swappedFrames().push_back({geometry.w, geometry.h});
    sdlSwap(window);
}
