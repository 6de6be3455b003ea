#pragma once

#include "platform/app/ManualClock.h"

namespace platform {

// The game's time in a window: a manual clock that the run loop moves by exactly 1/60 s per step
// of the game, so that timers, the engine's passed time and the play logic move together in
// whole steps, as in a headless run. Its calendar date is the system's.
class StepClock : public ManualClock {
public:
    double dateMilliseconds() const override { return Clock::dateMilliseconds(); }
};

}  // namespace platform
