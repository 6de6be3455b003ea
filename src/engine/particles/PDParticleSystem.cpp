/*
 * Turns a particle configuration document into a parameter set, gives each new particle its own
 * randomised start state and per-second rates from it, and then steps those values by the elapsed
 * time. parseConfig reads the XML into a Configuration, whose blend factors and maxNumParticles /
 * lifespan emission rate go to the ParticleSystem base, while the parameters stay in mParameters.
 * createParticle supplies the PDParticle objects that initParticle fills at birth and
 * advanceParticle moves until their totalTime is used up. Setting maxNumParticles or lifespan
 * recomputes the emission rate from both.
 */
#include "engine/particles/PDParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/particles/PDParticle.h"
#include "engine/textures/Texture.h"
#include "engine/utils/MathFunctions.h"
#include "platform/gpu/Context3DBlendFactor.h"
#include "platform/util/Error.h"
#include "platform/util/NumberConversion.h"
#include "platform/util/RandomSource.h"

namespace vovuvuzo {

namespace {

using platform::XmlElement;

// The floor keeps the emission rate finite: 100 particles over 0.01 s gives at most 10000 per
// second.
constexpr double MIN_LIFESPAN = 0.01;
// Applied to both drawn sizes, so a particle never starts or ends at zero or negative width.
constexpr double MIN_SIZE = 0.1;

// Each draw d is mapped to 2d − 1 by vary and varyChannels, so the spread is symmetric around the
// base value.
double random() noexcept {
    return platform::RandomSource::shared().next(platform::RandomSource::Stream::Effects);
}

// Not a number when the element or attribute is missing or its text does not begin with a number.
double readNumber(const XmlElement& config, std::string_view element, std::string_view attribute = "value") {
    const std::optional<std::string_view> text = config.child(element).attribute(attribute);
    return text ? platform::parseFloat(*text) : std::numeric_limits<double>::quiet_NaN();
}

// 0 when missing or not an integer.
int readInteger(const XmlElement& config, std::string_view element) {
    const std::optional<std::string_view> text = config.child(element).attribute("value");
    return text ? platform::toInt32(platform::parseInt(*text)) : 0;
}

double readDegrees(const XmlElement& config, std::string_view element) {
    // Documents give angles in degrees, the parameters hold radians: 90 becomes about 1.571.
    return deg2rad(readNumber(config, element));
}

ColorArgb readColor(const XmlElement& config, std::string_view element) {
    return ColorArgb(readNumber(config, element, "red"), readNumber(config, element, "green"),
                     readNumber(config, element, "blue"), readNumber(config, element, "alpha"));
}

// A lifespan below the minimum is raised to it; not a number stays so.
double limitLifespan(double lifespan) noexcept {
    // Worked: 0.004 becomes 0.01. Because a comparison with not a number is false, an unread
    // lifespan stays not a number, which lets parseConfig detect it and try the other spelling.
    return lifespan < MIN_LIFESPAN ? MIN_LIFESPAN : lifespan;
}

// The GPU blend factor of a GL blend-factor code.
std::string blendFactor(int code) {
    namespace factor = platform::Context3DBlendFactor;
    // An absent blend element reads as 0 through readInteger, so it maps to ZERO instead of
    // raising.
    switch (code) {
        case 0: return factor::ZERO;
        case 1: return factor::ONE;
        case 0x300: return factor::SOURCE_COLOR;
        case 0x301: return factor::ONE_MINUS_SOURCE_COLOR;
        case 0x302: return factor::SOURCE_ALPHA;
        case 0x303: return factor::ONE_MINUS_SOURCE_ALPHA;
        case 0x304: return factor::DESTINATION_ALPHA;
        case 0x305: return factor::ONE_MINUS_DESTINATION_ALPHA;
        case 0x306: return factor::DESTINATION_COLOR;
        case 0x307: return factor::ONE_MINUS_DESTINATION_COLOR;
        default: throw platform::ArgumentError("unsupported blending function: " + std::to_string(code));
    }
}

double raisedToMinimumSize(double size) noexcept {
    return size < MIN_SIZE ? MIN_SIZE : size;
}

}  // namespace

// The document is parsed once into a Configuration so the base constructor can get the blend
// factors and rate from it.
PDParticleSystem::PDParticleSystem(const platform::XmlElement& config, std::shared_ptr<Texture> texture)
    : PDParticleSystem(parseConfig(config), std::move(texture)) {}

// Worked: maxParticles 500 with lifespan 2 gives an emission rate of 250 particles per second.
PDParticleSystem::PDParticleSystem(const Configuration& configuration, std::shared_ptr<Texture> texture)
    : ParticleSystem(std::move(texture),
                     configuration.parameters.maxNumParticles / configuration.parameters.lifespan,
                     configuration.parameters.maxNumParticles, configuration.parameters.maxNumParticles,
                     configuration.blendFactorSource, configuration.blendFactorDestination),
      mParameters(configuration.parameters) {}

// The elements are read in a fixed order; the alternative spellings some documents use fill in
// only what the usual ones left unset.
PDParticleSystem::Configuration PDParticleSystem::parseConfig(const platform::XmlElement& config) {
    // Every double starts as not a number, so anything the document lacks stays detectable by the
    // fallbacks below.
    Configuration result;
    Parameters& p = result.parameters;
    p.emitterXVariance = readNumber(config, "sourcePositionVariance", "x");
    p.emitterYVariance = readNumber(config, "sourcePositionVariance", "y");
    p.gravityX = readNumber(config, "gravity", "x");
    p.gravityY = readNumber(config, "gravity", "y");
    p.emitterType = readInteger(config, "emitterType");
    p.maxNumParticles = readInteger(config, "maxParticles");
    // Limited right away; a missing value stays not a number for the fallback further down.
    p.lifespan = limitLifespan(readNumber(config, "particleLifeSpan"));
    p.lifespanVariance = readNumber(config, "particleLifespanVariance");
    p.startSize = readNumber(config, "startParticleSize");
    p.startSizeVariance = readNumber(config, "startParticleSizeVariance");
    p.endSize = readNumber(config, "finishParticleSize");
    // The capitalised spelling is read first; the lower-case one is tried only if this left not a
    // number.
    p.endSizeVariance = readNumber(config, "FinishParticleSizeVariance");
    p.emitAngle = readDegrees(config, "angle");
    p.emitAngleVariance = readDegrees(config, "angleVariance");
    p.startRotation = readDegrees(config, "rotationStart");
    p.startRotationVariance = readDegrees(config, "rotationStartVariance");
    p.endRotation = readDegrees(config, "rotationEnd");
    p.endRotationVariance = readDegrees(config, "rotationEndVariance");
    p.speed = readNumber(config, "speed");
    p.speedVariance = readNumber(config, "speedVariance");
    p.radialAcceleration = readNumber(config, "radialAcceleration");
    p.radialAccelerationVariance = readNumber(config, "radialAccelVariance");
    p.tangentialAcceleration = readNumber(config, "tangentialAcceleration");
    p.tangentialAccelerationVariance = readNumber(config, "tangentialAccelVariance");
    p.maxRadius = readNumber(config, "maxRadius");
    p.maxRadiusVariance = readNumber(config, "maxRadiusVariance");
    p.minRadius = readNumber(config, "minRadius");
    p.minRadiusVariance = readNumber(config, "minRadiusVariance");
    p.rotatePerSecond = readDegrees(config, "rotatePerSecond");
    p.rotatePerSecondVariance = readDegrees(config, "rotatePerSecondVariance");
    p.startColor = readColor(config, "startColor");
    p.startColorVariance = readColor(config, "startColorVariance");
    p.endColor = readColor(config, "finishColor");
    p.endColorVariance = readColor(config, "finishColorVariance");
    result.blendFactorSource = blendFactor(readInteger(config, "blendFuncSource"));
    result.blendFactorDestination = blendFactor(readInteger(config, "blendFuncDestination"));

    // Each fallback runs only when the first spelling left not a number, so a document holding
    // both keeps the first.
    if (std::isnan(p.endSizeVariance)) p.endSizeVariance = readNumber(config, "finishParticleSizeVariance");
    if (std::isnan(p.lifespan)) p.lifespan = limitLifespan(readNumber(config, "particleLifespan"));
    if (std::isnan(p.lifespanVariance)) p.lifespanVariance = readNumber(config, "particleLifeSpanVariance");
    // Only this variance gets a default; the others stay not a number when absent.
    if (std::isnan(p.minRadiusVariance)) p.minRadiusVariance = 0.0;
    return result;
}

// Reading the capacity back stores the value the base accepted after limiting, so the rate is
// computed from what it will actually hold; 0 gives a rate of 0.
void PDParticleSystem::setMaxNumParticles(int value) noexcept {
    setMaxCapacity(value);
    mParameters.maxNumParticles = maxCapacity();
    updateEmissionRate();
}

// The floor keeps the division in updateEmissionRate finite.
void PDParticleSystem::setLifespan(double value) noexcept {
    mParameters.lifespan = limitLifespan(value);
    updateEmissionRate();
}

void PDParticleSystem::updateEmissionRate() noexcept {
    setEmissionRate(mParameters.maxNumParticles / mParameters.lifespan);
}

std::unique_ptr<Particle> PDParticleSystem::createParticle() {
    return std::make_unique<PDParticle>();
}

// Worked: base 100, variance 20 and draw 0.75 give 110; draw 0 gives 80.
double PDParticleSystem::vary(double base, double variance) noexcept {
    const double draw = random();
    return base + variance * (draw + draw - 1.0);
}

// A channel whose variance is 0 costs no draw.
void PDParticleSystem::varyChannels(ColorArgb& color, const ColorArgb& variance) noexcept {
    if (variance.red != 0.0) color.red += variance.red * (random() * 2.0 - 1.0);
    if (variance.green != 0.0) color.green += variance.green * (random() * 2.0 - 1.0);
    if (variance.blue != 0.0) color.blue += variance.blue * (random() * 2.0 - 1.0);
    if (variance.alpha != 0.0) color.alpha += variance.alpha * (random() * 2.0 - 1.0);
}

// The draws happen in a fixed order, so a seeded source gives the same particles every run.
void PDParticleSystem::initParticle(Particle& base) {
    // Every particle of this system was made by createParticle.
    auto& particle = static_cast<PDParticle&>(base);
    const Parameters& p = mParameters;

    // The lifespan is drawn first. A non-positive one gives totalTime 0 and returns early, so the
    // particle is over at once and its other fields keep their previous values.
    const double lifespan = vary(p.lifespan, p.lifespanVariance);
    particle.currentTime = 0.0;
    particle.totalTime = lifespan > 0.0 ? lifespan : 0.0;
    if (lifespan <= 0.0) return;

    // The position is spread around the emitter, but the birth point is the exact emitter, so
    // gravity-mode radial directions point away from the emitter rather than from the spread
    // position.
    particle.x = vary(mEmitterX, p.emitterXVariance);
    particle.y = vary(mEmitterY, p.emitterYVariance);
    particle.startX = mEmitterX;
    particle.startY = mEmitterY;

    // Worked: speed 100 at angle π/2 gives velocity about (0, 100).
    const double angle = vary(p.emitAngle, p.emitAngleVariance);
    const double speed = vary(p.speed, p.speedVariance);
    particle.velocityX = speed * std::cos(angle);
    particle.velocityY = speed * std::sin(angle);

    // The radius moves linearly from the drawn maximum to the drawn minimum: 100 to 0 over 2 s
    // gives −50 per second.
    particle.emitRadius = vary(p.maxRadius, p.maxRadiusVariance);
    particle.emitRadiusDelta = (vary(p.minRadius, p.minRadiusVariance) - particle.emitRadius) / lifespan;
    // A fresh draw from the emission angle parameters, separate from the one used for velocity.
    particle.emitRotation = vary(p.emitAngle, p.emitAngleVariance);
    particle.emitRotationDelta = vary(p.rotatePerSecond, p.rotatePerSecondVariance);
    particle.radialAcceleration = vary(p.radialAcceleration, p.radialAccelerationVariance);
    particle.tangentialAcceleration = vary(p.tangentialAcceleration, p.tangentialAccelerationVariance);

    // Scale is relative to the texture width: size 32 on a 64-wide texture is 0.5, and ending at
    // 16 after 2 s gives (16 − 32) / 2 / 64 = −0.125 per second.
    const double startSize = raisedToMinimumSize(vary(p.startSize, p.startSizeVariance));
    const double endSize = raisedToMinimumSize(vary(p.endSize, p.endSizeVariance));
    const double textureWidth = texture()->width();
    particle.scale = startSize / textureWidth;
    particle.scaleDelta = (endSize - startSize) / lifespan / textureWidth;

    // The end colour is varied in a local copy; only the per-second difference is kept, for
    // example alpha 1 to 0 over 2 s gives −0.5.
    particle.colorArgb = p.startColor;
    varyChannels(particle.colorArgb, p.startColorVariance);
    ColorArgb endColor = p.endColor;
    varyChannels(endColor, p.endColorVariance);
    particle.colorArgbDelta = ColorArgb((endColor.red - particle.colorArgb.red) / lifespan,
                                        (endColor.green - particle.colorArgb.green) / lifespan,
                                        (endColor.blue - particle.colorArgb.blue) / lifespan,
                                        (endColor.alpha - particle.colorArgb.alpha) / lifespan);

    // Rotation also changes linearly: 0 to π over 2 s gives π/2 per second.
    const double startRotation = vary(p.startRotation, p.startRotationVariance);
    const double endRotation = vary(p.endRotation, p.endRotationVariance);
    particle.rotation = startRotation;
    particle.rotationDelta = (endRotation - startRotation) / lifespan;
}

// The time step is cut to what is left of the particle's life, so it never overshoots its end
// values. Radial particles circle the current emitter position; gravity particles accelerate
// away from and around their birth point.
void PDParticleSystem::advanceParticle(Particle& base, double passedTime) {
    auto& particle = static_cast<PDParticle&>(base);
    const Parameters& p = mParameters;
    // Worked: totalTime 1, currentTime 0.95 and passedTime 0.1 give a step of 0.05, so currentTime
    // lands exactly on 1.
    const double time = std::min(passedTime, particle.totalTime - particle.currentTime);
    particle.currentTime += time;

    // At angle 0 the particle sits at emitterX − radius, because cos and sin are subtracted from
    // the emitter position.
    if (p.emitterType == EMITTER_TYPE_RADIAL) {
        particle.emitRotation += particle.emitRotationDelta * time;
        particle.emitRadius += particle.emitRadiusDelta * time;
        particle.x = mEmitterX - std::cos(particle.emitRotation) * particle.emitRadius;
        particle.y = mEmitterY - std::sin(particle.emitRotation) * particle.emitRadius;
    } else {
        // The distance floor avoids a division by zero when a particle still sits on its birth
        // point, as it does at birth with zero emitter variance.
        const double distanceX = particle.x - particle.startX;
        const double distanceY = particle.y - particle.startY;
        double distance = std::sqrt(distanceX * distanceX + distanceY * distanceY);
        if (distance < 0.01) distance = 0.01;
        const double radialX = distanceX / distance;
        const double radialY = distanceY / distance;
        // The tangential direction (−radialY, radialX) is the radial one turned a right angle. The
        // velocity is updated before the position, so this step's acceleration already moves the
        // particle.
        particle.velocityX += time * (radialX * particle.radialAcceleration + p.gravityX -
                                      radialY * particle.tangentialAcceleration);
        particle.velocityY += time * (radialY * particle.radialAcceleration + p.gravityY +
                                      radialX * particle.tangentialAcceleration);
        particle.x += particle.velocityX * time;
        particle.y += particle.velocityY * time;
    }

    // Scale, rotation and colour advance by their constant per-second rates, so at the end of the
    // lifespan they reach the drawn end values.
    particle.scale += particle.scaleDelta * time;
    particle.rotation += particle.rotationDelta * time;
    particle.colorArgb.red += particle.colorArgbDelta.red * time;
    particle.colorArgb.green += particle.colorArgbDelta.green * time;
    particle.colorArgb.blue += particle.colorArgbDelta.blue * time;
    particle.colorArgb.alpha += particle.colorArgbDelta.alpha * time;

    // The colour is packed with clamping, while alpha is handed over as the raw fraction.
    particle.color = particle.colorArgb.toRgb();
    particle.alpha = particle.colorArgb.alpha;
}

}  // namespace vovuvuzo
