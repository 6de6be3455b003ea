#pragma once

#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "engine/particles/ColorArgb.h"
#include "engine/particles/ParticleSystem.h"
#include "platform/util/XmlDocument.h"

namespace vovuvuzo {

class Texture;

// A particle system whose particles follow a parameter set read from a particle configuration
// document. Gravity emitters send particles off from the emitter at a speed in a direction, pushed
// by gravity and by accelerations away from and around their birth point; radial emitters circle
// their particles around the current emitter position while radius and angle change linearly.
// Every parameter has a variance: each particle draws its own value uniformly from base − variance
// to base + variance (from the effects stream of the shared random source). Size, rotation and
// colour change linearly from start to end values over each particle's lifespan.
//
// The configuration is the document's root element, whose children (one per parameter) carry the
// values in attributes; what is missing reads as not a number (integers as 0), and a lifespan is at
// least 0.01 s. The emission rate keeps about maxNumParticles particles alive: maxNumParticles /
// lifespan per second. The system starts idle; the caller calls start.
class PDParticleSystem : public ParticleSystem {
public:
    static constexpr int EMITTER_TYPE_GRAVITY = 0;
    static constexpr int EMITTER_TYPE_RADIAL = 1;

    // ArgumentError "unsupported blending function: <code>" for a blend code that is not one of
    // the GL blend factors 0, 1 or 0x300 to 0x307; ArgumentError "texture must not be null".
    PDParticleSystem(const platform::XmlElement& config, std::shared_ptr<Texture> texture);

    std::string_view className() const noexcept override { return "PDParticleSystem"; }

    // Any type other than EMITTER_TYPE_RADIAL moves particles by gravity.
    int emitterType() const noexcept { return mParameters.emitterType; }
    void setEmitterType(int value) noexcept { mParameters.emitterType = value; }
    double emitterXVariance() const noexcept { return mParameters.emitterXVariance; }
    void setEmitterXVariance(double value) noexcept { mParameters.emitterXVariance = value; }
    double emitterYVariance() const noexcept { return mParameters.emitterYVariance; }
    void setEmitterYVariance(double value) noexcept { mParameters.emitterYVariance = value; }
    // Setting it limits the maximum capacity (to 0..MAX_NUM_PARTICLES), keeps the limited value
    // and updates the emission rate.
    int maxNumParticles() const noexcept { return mParameters.maxNumParticles; }
    void setMaxNumParticles(int value) noexcept;
    // Seconds; setting it keeps at least 0.01 and updates the emission rate.
    double lifespan() const noexcept { return mParameters.lifespan; }
    void setLifespan(double value) noexcept;
    double lifespanVariance() const noexcept { return mParameters.lifespanVariance; }
    void setLifespanVariance(double value) noexcept { mParameters.lifespanVariance = value; }
    // Sizes are widths in points.
    double startSize() const noexcept { return mParameters.startSize; }
    void setStartSize(double value) noexcept { mParameters.startSize = value; }
    double startSizeVariance() const noexcept { return mParameters.startSizeVariance; }
    void setStartSizeVariance(double value) noexcept { mParameters.startSizeVariance = value; }
    double endSize() const noexcept { return mParameters.endSize; }
    void setEndSize(double value) noexcept { mParameters.endSize = value; }
    double endSizeVariance() const noexcept { return mParameters.endSizeVariance; }
    void setEndSizeVariance(double value) noexcept { mParameters.endSizeVariance = value; }
    // Angles in radians: the emission direction (gravity) or start angle around the emitter (radial).
    double emitAngle() const noexcept { return mParameters.emitAngle; }
    void setEmitAngle(double value) noexcept { mParameters.emitAngle = value; }
    double emitAngleVariance() const noexcept { return mParameters.emitAngleVariance; }
    void setEmitAngleVariance(double value) noexcept { mParameters.emitAngleVariance = value; }
    double startRotation() const noexcept { return mParameters.startRotation; }
    void setStartRotation(double value) noexcept { mParameters.startRotation = value; }
    double startRotationVariance() const noexcept { return mParameters.startRotationVariance; }
    void setStartRotationVariance(double value) noexcept { mParameters.startRotationVariance = value; }
    double endRotation() const noexcept { return mParameters.endRotation; }
    void setEndRotation(double value) noexcept { mParameters.endRotation = value; }
    double endRotationVariance() const noexcept { return mParameters.endRotationVariance; }
    void setEndRotationVariance(double value) noexcept { mParameters.endRotationVariance = value; }
    // Points per second.
    double speed() const noexcept { return mParameters.speed; }
    void setSpeed(double value) noexcept { mParameters.speed = value; }
    double speedVariance() const noexcept { return mParameters.speedVariance; }
    void setSpeedVariance(double value) noexcept { mParameters.speedVariance = value; }
    // Points per second squared; gravity acts on every live particle at each advance.
    double gravityX() const noexcept { return mParameters.gravityX; }
    void setGravityX(double value) noexcept { mParameters.gravityX = value; }
    double gravityY() const noexcept { return mParameters.gravityY; }
    void setGravityY(double value) noexcept { mParameters.gravityY = value; }
    double radialAcceleration() const noexcept { return mParameters.radialAcceleration; }
    void setRadialAcceleration(double value) noexcept { mParameters.radialAcceleration = value; }
    double radialAccelerationVariance() const noexcept { return mParameters.radialAccelerationVariance; }
    void setRadialAccelerationVariance(double value) noexcept { mParameters.radialAccelerationVariance = value; }
    double tangentialAcceleration() const noexcept { return mParameters.tangentialAcceleration; }
    void setTangentialAcceleration(double value) noexcept { mParameters.tangentialAcceleration = value; }
    double tangentialAccelerationVariance() const noexcept { return mParameters.tangentialAccelerationVariance; }
    void setTangentialAccelerationVariance(double value) noexcept {
        mParameters.tangentialAccelerationVariance = value;
    }
    // Radial mode: the radius at birth and at death.
    double maxRadius() const noexcept { return mParameters.maxRadius; }
    void setMaxRadius(double value) noexcept { mParameters.maxRadius = value; }
    double maxRadiusVariance() const noexcept { return mParameters.maxRadiusVariance; }
    void setMaxRadiusVariance(double value) noexcept { mParameters.maxRadiusVariance = value; }
    double minRadius() const noexcept { return mParameters.minRadius; }
    void setMinRadius(double value) noexcept { mParameters.minRadius = value; }
    double minRadiusVariance() const noexcept { return mParameters.minRadiusVariance; }
    void setMinRadiusVariance(double value) noexcept { mParameters.minRadiusVariance = value; }
    // Radial mode: radians per second around the emitter.
    double rotatePerSecond() const noexcept { return mParameters.rotatePerSecond; }
    void setRotatePerSecond(double value) noexcept { mParameters.rotatePerSecond = value; }
    double rotatePerSecondVariance() const noexcept { return mParameters.rotatePerSecondVariance; }
    void setRotatePerSecondVariance(double value) noexcept { mParameters.rotatePerSecondVariance = value; }
    // Colours at birth and at death with their spread per channel; changes through the mutable
    // references apply to particles born afterwards.
    const ColorArgb& startColor() const noexcept { return mParameters.startColor; }
    ColorArgb& startColor() noexcept { return mParameters.startColor; }
    void setStartColor(const ColorArgb& value) noexcept { mParameters.startColor = value; }
    const ColorArgb& startColorVariance() const noexcept { return mParameters.startColorVariance; }
    ColorArgb& startColorVariance() noexcept { return mParameters.startColorVariance; }
    void setStartColorVariance(const ColorArgb& value) noexcept { mParameters.startColorVariance = value; }
    const ColorArgb& endColor() const noexcept { return mParameters.endColor; }
    ColorArgb& endColor() noexcept { return mParameters.endColor; }
    void setEndColor(const ColorArgb& value) noexcept { mParameters.endColor = value; }
    const ColorArgb& endColorVariance() const noexcept { return mParameters.endColorVariance; }
    ColorArgb& endColorVariance() noexcept { return mParameters.endColorVariance; }
    void setEndColorVariance(const ColorArgb& value) noexcept { mParameters.endColorVariance = value; }

protected:
    std::unique_ptr<Particle> createParticle() override;
    void initParticle(Particle& particle) override;
    void advanceParticle(Particle& particle, double passedTime) override;

private:
    struct Parameters {
        static constexpr double NOT_SET = std::numeric_limits<double>::quiet_NaN();
        int emitterType = 0;
        double emitterXVariance = NOT_SET;
        double emitterYVariance = NOT_SET;
        int maxNumParticles = 0;
        double lifespan = NOT_SET;
        double lifespanVariance = NOT_SET;
        double startSize = NOT_SET;
        double startSizeVariance = NOT_SET;
        double endSize = NOT_SET;
        double endSizeVariance = NOT_SET;
        double emitAngle = NOT_SET;
        double emitAngleVariance = NOT_SET;
        double startRotation = NOT_SET;
        double startRotationVariance = NOT_SET;
        double endRotation = NOT_SET;
        double endRotationVariance = NOT_SET;
        double speed = NOT_SET;
        double speedVariance = NOT_SET;
        double gravityX = NOT_SET;
        double gravityY = NOT_SET;
        double radialAcceleration = NOT_SET;
        double radialAccelerationVariance = NOT_SET;
        double tangentialAcceleration = NOT_SET;
        double tangentialAccelerationVariance = NOT_SET;
        double maxRadius = NOT_SET;
        double maxRadiusVariance = NOT_SET;
        double minRadius = NOT_SET;
        double minRadiusVariance = NOT_SET;
        double rotatePerSecond = NOT_SET;
        double rotatePerSecondVariance = NOT_SET;
        ColorArgb startColor;
        ColorArgb startColorVariance;
        ColorArgb endColor;
        ColorArgb endColorVariance;
    };
    // What a configuration document holds: the parameters and the GPU blend factors of its codes.
    struct Configuration {
        Parameters parameters;
        std::string blendFactorSource;
        std::string blendFactorDestination;
    };

    PDParticleSystem(const Configuration& configuration, std::shared_ptr<Texture> texture);

    static Configuration parseConfig(const platform::XmlElement& config);
    void updateEmissionRate() noexcept;
    // base ± variance with one draw from the effects stream.
    static double vary(double base, double variance) noexcept;
    static void varyChannels(ColorArgb& color, const ColorArgb& variance) noexcept;

    Parameters mParameters;
};

}  // namespace vovuvuzo
