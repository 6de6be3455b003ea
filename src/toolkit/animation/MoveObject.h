#pragma once

#include <limits>
#include <string>

namespace yolt {

// The settings of one kind of animation ("show", "hide", "change", "pop") at one position of an
// animation controller: where the off state is, its alpha and scale, the peak scale of a pop, and
// the timing. Each `hadSet...` flag tells whether its values were set; unset values are not animated.
struct MoveObject {
    static constexpr double UNSET = std::numeric_limits<double>::quiet_NaN();

    bool hadSetMove = false;
    bool hadSetFade = false;
    bool hadSetScale = false;
    bool hadSetPop = false;
    bool hadSetAdvanced = false;
    // Tween duration and start delay in seconds, and the engine transition name.
    double time = UNSET;
    double delay = UNSET;
    std::string transition;
    // The off-state position: where a show starts and where a hide ends.
    double pointX = UNSET;
    double pointY = UNSET;
    // The off-state alpha as a whole number; alpha is clamped to 0..1, so -1 acts as 0 at the start
    // of a show and reaches 0 halfway through a hide.
    int fade = -1;
    double minScaleX = UNSET;
    double minScaleY = UNSET;
    double popFactor = UNSET;

    MoveObject clone() const { return *this; }
};

}  // namespace yolt
