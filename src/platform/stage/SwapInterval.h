#pragma once

#include <functional>

namespace platform {

// The swap interval of a window's OpenGL context: how many display refreshes a swap waits for.
class SwapInterval {
public:
    // Adaptive sync: waits for the refresh, but shows a late frame at once instead of at the next.
    static constexpr int ADAPTIVE = -1;
    static constexpr int PLAIN = 1;
    static constexpr int NONE = 0;

    // Sets the context's swap interval as SDL_GL_SetSwapInterval does: 0 when granted.
    using Setter = std::function<int(int interval)>;

    SwapInterval() = delete;

    // Asks `set` for adaptive sync when `wanted`, else (refused) for plain sync; sets NONE when not
    // wanted or when neither is granted. Returns the interval granted: ADAPTIVE, PLAIN or NONE.
    static int choose(bool wanted, const Setter& set);
};

}  // namespace platform
