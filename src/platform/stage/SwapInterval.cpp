/*
 * Tries adaptive, then plain sync when wanted, else sets none, returning the interval granted.
 */
#include "platform/stage/SwapInterval.h"

namespace platform {

int SwapInterval::choose(bool wanted, const Setter& set) {
    if (wanted) {
        for (const int interval : {ADAPTIVE, PLAIN}) {
            if (set(interval) == 0) return interval;
        }
    }
    set(NONE);
    return NONE;
}

}  // namespace platform
