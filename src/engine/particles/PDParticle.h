#pragma once

#include <limits>

#include "engine/particles/ColorArgb.h"
#include "engine/particles/Particle.h"

namespace vovuvuzo {

// A particle of a configured particle system: besides the drawn state it carries its own draws of
// the system's parameters and the rates at which size, rotation and colour change. The numbers
// below are not a number until the particle is first initialised.
class PDParticle : public Particle {
public:
    // Current colour and alpha, and the change of each channel per second.
    ColorArgb colorArgb;
    ColorArgb colorArgbDelta;
    // Gravity mode: the emitter position at birth, the velocity (points per second) and this
    // particle's accelerations away from and around the birth point (points per second squared).
    double startX = NOT_SET;
    double startY = NOT_SET;
    double velocityX = NOT_SET;
    double velocityY = NOT_SET;
    double radialAcceleration = NOT_SET;
    double tangentialAcceleration = NOT_SET;
    // Radial mode: distance from and angle around the emitter, with their change per second.
    double emitRadius = NOT_SET;
    double emitRadiusDelta = NOT_SET;
    double emitRotation = NOT_SET;
    double emitRotationDelta = NOT_SET;
    // Change of rotation and scale per second.
    double rotationDelta = NOT_SET;
    double scaleDelta = NOT_SET;

private:
    static constexpr double NOT_SET = std::numeric_limits<double>::quiet_NaN();
};

}  // namespace vovuvuzo
