#pragma once

#include <cstdint>
#include <optional>

union SDL_Event;

namespace platform {

// The times input came in a window on X11, as its X server stamped them. SDL stamps an event when
// it reads it, up to a frame after it came; an X server stamps each input event with its own time,
// which Linux X servers read from CLOCK_MONOTONIC, the source of the clock of real time, in
// milliseconds (32 bits, wrapping). SDL hands each X event it reads through (SDL_SYSWMEVENT, turned
// on here) just before the events it makes of it: the key, text and mouse events that follow an X
// input event take its time, the others none. A time that does not fit (later than SDL read the
// event, or older than a minute: a server on another clock) is not taken. Main thread only.
class X11InputTimes {
public:
    // Has SDL hand through the X events it reads.
    X11InputTimes();

    // Takes each event of SDL's queue, in order: true for an X event handed through, which is for
    // nothing else.
    bool note(const SDL_Event& event);
    // How long ago, in milliseconds, the event taken last came by its X server's time, given how
    // long ago SDL read it; none where its X server gave no time that fits.
    std::optional<std::uint32_t> age(const SDL_Event& event, std::uint32_t readAge) const;

private:
    // The server time of the X input event handed through last, until an event of another kind.
    std::optional<std::uint32_t> mServerTime;
};

}  // namespace platform
