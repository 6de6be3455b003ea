/*
 * Keeps a process-wide log of swap intervals: SDL_GL_SetSwapInterval below forwards each call to
 * SDL, appends the interval and whether SDL returned 0, and takeSwapIntervalsAsked moves the log
 * out, leaving it empty.
 */
#include "support/SwapIntervals.h"

#include <SDL.h>
#include <dlfcn.h>

namespace {

std::vector<testsupport::SwapIntervalAsked>& swapIntervalsAsked() {
    static std::vector<testsupport::SwapIntervalAsked> asked;
    return asked;
}

}  // namespace

namespace testsupport {

std::vector<SwapIntervalAsked> takeSwapIntervalsAsked() {
    std::vector<SwapIntervalAsked> taken;
    taken.swap(swapIntervalsAsked());
    return taken;
}

}  // namespace testsupport

// Called in place of SDL's own, which it calls in turn.
extern "C" int SDL_GL_SetSwapInterval(int interval) {
    using SetSwapInterval = int (*)(int);
    // RTLD_NEXT finds the next definition in lookup order, SDL's own, looked up once.
    static const auto sdlSetSwapInterval = reinterpret_cast<SetSwapInterval>(dlsym(RTLD_NEXT, "SDL_GL_SetSwapInterval"));
    const int result = sdlSetSwapInterval(interval);
    swapIntervalsAsked().push_back({interval, result == 0});
    return result;
}
