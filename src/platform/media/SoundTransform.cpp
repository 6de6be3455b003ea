/*
 * Per-side gains from volume and pan: panning toward one side scales the other down linearly;
 * volume 0.8, pan 0.5 gives left 0.4, right 0.8.
 */
#include "platform/media/SoundTransform.h"

#include <algorithm>

namespace platform {

double SoundTransform::leftGain() const noexcept {
    return mVolume * (1.0 - std::clamp(mPan, 0.0, 1.0));
}

double SoundTransform::rightGain() const noexcept {
    return mVolume * (1.0 + std::clamp(mPan, -1.0, 0.0));
}

}  // namespace platform
