#pragma once

namespace platform {

// Volume (0 silent, 1 full) and pan (-1 left only, 0 centre, 1 right only) of a playing sound.
class SoundTransform {
public:
    explicit SoundTransform(double volume = 1.0, double pan = 0.0) noexcept : mVolume(volume), mPan(pan) {}

    double volume() const noexcept { return mVolume; }
    void setVolume(double volume) noexcept { mVolume = volume; }
    double pan() const noexcept { return mPan; }
    void setPan(double pan) noexcept { mPan = pan; }

    // Gain of each side: panning lowers the opposite side, the volume scales both.
    double leftGain() const noexcept;
    double rightGain() const noexcept;

private:
    double mVolume;
    double mPan;
};

}  // namespace platform
