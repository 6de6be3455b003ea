#pragma once

namespace platform {

// The error printing of ALSA, the sound library that SDL's audio loads by itself. ALSA prints each
// step of a failed device opening to standard error ("ALSA lib ..."): on a machine without a sound
// card, eight lines at every launch before the game's own one line that says the sound plays
// silently. Main thread only.
class AlsaErrorOutput {
public:
    AlsaErrorOutput() = delete;

    // Gives ALSA a handler that prints nothing, and keeps the library loaded for the rest of the
    // process so that SDL, loading it later, finds the handler in place. Does nothing where ALSA is
    // not installed.
    static void silence() noexcept;
};

}  // namespace platform
