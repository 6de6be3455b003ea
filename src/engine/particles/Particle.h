#pragma once

#include <cstdint>

namespace vovuvuzo {

// One particle of a particle system: where it is (the system's own coordinates, its centre), how
// it looks and how old it is. It lives while currentTime < totalTime. Systems keep one particle per
// capacity slot and reuse it for every particle born into that slot.
class Particle {
public:
    Particle() = default;
    Particle(const Particle&) = default;
    Particle& operator=(const Particle&) = default;
    virtual ~Particle() = default;

    double x = 0.0;
    double y = 0.0;
    // Size factor applied to the texture's size.
    double scale = 1.0;
    // Radians.
    double rotation = 0.0;
    // 0xRRGGBB tint.
    std::uint32_t color = 0xFFFFFF;
    double alpha = 1.0;
    // Age and lifespan in seconds.
    double currentTime = 0.0;
    double totalTime = 1.0;
};

}  // namespace vovuvuzo
