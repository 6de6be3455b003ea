#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {
class XmlElement;
}  // namespace platform

namespace assetgen {

// The game's sounds, synthesised from the sound list (assets/synthesis/sounds.xml) and encoded as
// MP3 (44.1 kHz, 128 kbit/s) with the encoder's information frame, so the decoder drops the
// encoder's delay and padding and the music loops without a gap:
//   <music name tempo beatsPerBar peak><voice wave gain attack decay release>notes</voice>...</music>
//       a loop; every voice spans the same number of beats; notes are "pitch/beats" tokens with
//       "+" between the pitches of a chord and "-" for a rest ("C4+E4+G4/4 -/1 A5/0.5")
//   <effect name peak><tone wave at length from to gain attack decay release/>...</effect>
//       a one-shot sound; `from` and `to` are pitches in Hz (a glide), times in seconds
class SoundBook {
public:
    struct Sound {
        std::string name;
        std::vector<std::uint8_t> mp3;
    };

    SoundBook() = delete;

    // Throws std::invalid_argument for a malformed list and std::runtime_error when encoding fails.
    static std::vector<Sound> render(const platform::XmlElement& sounds);
};

}  // namespace assetgen
