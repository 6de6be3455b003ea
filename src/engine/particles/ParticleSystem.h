#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/IAnimatable.h"
#include "engine/display/DisplayObject.h"
#include "engine/particles/Particle.h"
#include "engine/utils/SceneChanges.h"
#include "engine/utils/VertexData.h"

namespace platform {
class Context3D;
class IndexBuffer3D;
class Program3D;
class Stage3D;
class VertexBuffer3D;
}  // namespace platform

namespace vovuvuzo {

class Texture;

// A display object that emits, moves and draws many small textured quads, its particles, with one
// draw call. Particles are emitted at a fixed rate while emission time remains, at the emitter
// position; every advance ages the live particles, drops the dead ones, emits the due ones and
// rebuilds the quads of the live ones. When the emission is over and the last particle has died,
// the system raises "complete".
//
// To run, a system must be in the display tree (to be drawn) and in a juggler (to be advanced).
// How particles start and move is left to createParticle, initParticle and advanceParticle; the
// defaults let particles fall from the emitter while they fade.
//
// Capacity (particle slots with their vertices, indices and GPU buffers) starts at the initial
// capacity and doubles on demand up to the maximum capacity, never beyond MAX_NUM_PARTICLES; both
// are kept within 0..MAX_NUM_PARTICLES and the capacity never shrinks. A slot's particle object is
// made by createParticle when the slot is first used and reused from then on. Construction,
// growth and drawing need the current engine's GPU context (MissingContextError "Vovuvuzo context
// is missing" without it). The system listens for new contexts on the current engine's Stage3D and
// rebuilds its program and buffers there, so it draws again after a context loss by itself.
class ParticleSystem : public DisplayObject, public IAnimatable {
public:
    static constexpr int MAX_NUM_PARTICLES = 16383;
    // The duration of an emission without end.
    static constexpr double UNLIMITED = std::numeric_limits<double>::max();

    // ArgumentError "texture must not be null" for a null texture. Empty blend factors choose
    // "oneMinusSourceAlpha" for the destination and, for the source, "one" with a premultiplied
    // texture, else "sourceAlpha".
    ParticleSystem(std::shared_ptr<Texture> texture, double emissionRate, int initialCapacity = 128,
                   int maxCapacity = MAX_NUM_PARTICLES, std::string_view blendFactorSource = {},
                   std::string_view blendFactorDestination = {});
    ~ParticleSystem() override;

    // Emits for the duration in seconds. A system whose emission rate is 0 or below emits nothing;
    // its emission time still runs out, after which it completes.
    void start(double duration = UNLIMITED) noexcept;
    // Ends the emission; the live particles keep moving until they die, unless cleared at once.
    void stop(bool clearParticles = false) noexcept;
    // Removes every live particle at once, without "complete".
    void clear() noexcept {
        if (mNumParticles > 0) SceneChanges::note();
        mNumParticles = 0;
    }
    // Adds up to count particles at once, at random points of their lifespans, within the maximum
    // capacity and whether or not the system emits.
    void populate(int count);

    void advanceTime(double passedTime) override;
    void render(RenderSupport& support, double parentAlpha) override;
    // The system's origin in the target space, with no size: particles never count for bounds.
    platform::Rectangle& getBounds(const DisplayObject* targetSpace, platform::Rectangle& result) const override;
    // Stops listening for contexts and frees the GPU buffers; the texture and the shared program
    // stay. A disposed system draws nothing.
    void dispose() override;

    std::string_view className() const noexcept override { return "ParticleSystem"; }

    bool isEmitting() const noexcept { return mEmissionTime > 0.0 && mEmissionRate > 0.0; }
    int capacity() const noexcept { return mVertexData.numVertices() / 4; }
    int numParticles() const noexcept { return mNumParticles; }
    int maxCapacity() const noexcept { return mMaxCapacity; }
    // Limits future growth to the value within 0..MAX_NUM_PARTICLES; the capacity is not reduced.
    void setMaxCapacity(int value) noexcept;
    double emissionRate() const noexcept { return mEmissionRate; }
    void setEmissionRate(double value) noexcept { mEmissionRate = value; }
    double emitterX() const noexcept { return mEmitterX; }
    void setEmitterX(double value) noexcept { mEmitterX = value; }
    double emitterY() const noexcept { return mEmitterY; }
    void setEmitterY(double value) noexcept { mEmitterY = value; }
    // Names of the GPU's blend factors, used as given when drawing.
    const std::string& blendFactorSource() const noexcept { return mBlendFactorSource; }
    void setBlendFactorSource(std::string_view value) { mBlendFactorSource = value; }
    const std::string& blendFactorDestination() const noexcept { return mBlendFactorDestination; }
    void setBlendFactorDestination(std::string_view value) { mBlendFactorDestination = value; }
    const std::shared_ptr<Texture>& texture() const noexcept { return mTexture; }
    // Maps every slot's texture coordinates onto the new texture and switches to its program.
    // ArgumentError "texture must not be null" for null.
    void setTexture(std::shared_ptr<Texture> value);
    // Takes effect when the program is next chosen (texture change or new context).
    const std::string& smoothing() const noexcept { return mSmoothing; }
    void setSmoothing(std::string_view value) { mSmoothing = value; }

protected:
    // A new particle for a slot.
    virtual std::unique_ptr<Particle> createParticle();
    // Starts a particle at birth; one whose totalTime is not above 0 is not emitted.
    virtual void initParticle(Particle& particle);
    // Moves a particle on by the time passed.
    virtual void advanceParticle(Particle& particle, double passedTime);

    double mEmitterX = 0.0;
    double mEmitterY = 0.0;
    bool mPremultipliedAlpha = false;
    std::string mBlendFactorSource;
    std::string mBlendFactorDestination;
    std::string mSmoothing;

private:
    void onContextCreated();
    // Grows the capacity by the amount, within the maximum, and rebuilds both GPU buffers (by 0:
    // rebuilds them at the current capacity).
    void raiseCapacity(int amount);
    void createProgram();
    void createBuffers(platform::Context3D& context);
    void destroyBuffers() noexcept;
    void stopListeningForContexts() noexcept;
    // The particle of the slot, made on first use.
    Particle& particleAt(int slot);
    void ageParticles(double passedTime);
    void emitParticles(double passedTime);
    void skipDueParticles(double interval) noexcept;
    void updateQuads();

    std::shared_ptr<Texture> mTexture;
    std::vector<std::unique_ptr<Particle>> mParticles;
    double mFrameTime = 0.0;
    std::shared_ptr<platform::Program3D> mProgram;
    VertexData mVertexData;
    std::shared_ptr<platform::VertexBuffer3D> mVertexBuffer;
    std::vector<std::uint32_t> mIndices;
    std::shared_ptr<platform::IndexBuffer3D> mIndexBuffer;
    int mNumParticles = 0;
    int mMaxCapacity;
    double mEmissionRate;
    double mEmissionTime = 0.0;
    std::array<double, 4> mRenderAlpha{1.0, 1.0, 1.0, 1.0};
    // The Stage3D whose "context3DCreate" the system listens for, while it does.
    platform::Stage3D* mStage3D = nullptr;
    std::weak_ptr<const void> mStage3DLifetime;
};

}  // namespace vovuvuzo
