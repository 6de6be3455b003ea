/*
 * Implements the particle system display object. Each advanceTime ages the live particles and
 * moves the dead ones past the live count, then emits new particles from a running clock and
 * rewrites four vertices for each live particle; render uploads just those quads and draws them in
 * one call. Particles, vertices, indices and GPU buffers are kept per slot and grow together in
 * raiseCapacity. Slots below mNumParticles are live, and the particle objects in higher slots are
 * reused. A program shared through the engine is picked by createProgram, and both the program and
 * the buffers are rebuilt when the Stage3D reports a new context.
 */
#include "engine/particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/Vovuvuzo.h"
#include "engine/errors/MissingContextError.h"
#include "engine/render/RenderSupport.h"
#include "engine/textures/Texture.h"
#include "engine/textures/TextureSmoothing.h"
#include "engine/utils/MatrixUtil.h"
#include "platform/geom/Matrix.h"
#include "platform/geom/Point.h"
#include "platform/gpu/Context3D.h"
#include "platform/gpu/Context3DBlendFactor.h"
#include "platform/gpu/IndexBuffer3D.h"
#include "platform/gpu/Program3D.h"
#include "platform/gpu/Stage3D.h"
#include "platform/gpu/VertexBuffer3D.h"
#include "platform/util/Error.h"
#include "platform/util/NumberConversion.h"
#include "platform/util/RandomSource.h"

namespace vovuvuzo {

namespace {

using NativeListener = platform::NativeEventDispatcher::NativeListener;

// The vertex constants this reads at 0 and 4 are the matrix and the alpha vector that render
// uploads at those registers. The three attributes are the position, colour and texture-coordinate
// streams bound there.
constexpr const char* VERTEX_SHADER = "m44 op, va0, vc0 \n"
                                      "mul v0, va1, vc4 \n"
                                      "mov v1, va2      \n";
// The texture lookup flags from RenderSupport are inserted between the start and the end, so one
// fragment program exists for each format, smoothing and mipmapping combination.
constexpr const char* FRAGMENT_SHADER_START = "tex ft1, v1, fs0 ";
constexpr const char* FRAGMENT_SHADER_END = "\nmul oc, ft1, v0";
// In the system's units per second: advanceParticle adds passedTime times this to y.
constexpr double DEFAULT_FALL_SPEED = 250.0;

int clampCapacity(int value) noexcept {
    // For example, -5 becomes 0 and 20000 becomes 16383; capacity and maximum capacity both pass
    // through here.
    return std::clamp(value, 0, ParticleSystem::MAX_NUM_PARTICLES);
}

platform::Context3D& requireContext() {
    platform::Context3D* const context = Vovuvuzo::currentContext();
    // Everything that touches the GPU goes through this, so a missing context is reported as
    // MissingContextError.
    if (!context) throw MissingContextError();
    return *context;
}

void requireTexture(const std::shared_ptr<Texture>& texture) {
    if (!texture) throw platform::ArgumentError("texture must not be null");
}

// Four vertices with the unit square's texture coordinates, mapped onto the texture's region.
VertexData baseQuad(Texture& texture) {
    VertexData quad(4);
    quad.setTexCoords(0, 0.0, 0.0);
    quad.setTexCoords(1, 1.0, 0.0);
    quad.setTexCoords(2, 0.0, 1.0);
    quad.setTexCoords(3, 1.0, 1.0);
    texture.adjustVertexData(quad, 0, 4);
    return quad;
}

}  // namespace

// The vertex data starts with 0 vertices, so capacity() is 0 until raiseCapacity below builds the
// initial slots.
ParticleSystem::ParticleSystem(std::shared_ptr<Texture> texture, double emissionRate, int initialCapacity,
                               int maxCapacity, std::string_view blendFactorSource,
                               std::string_view blendFactorDestination)
    : mTexture(std::move(texture)), mVertexData(0, false), mMaxCapacity(clampCapacity(maxCapacity)),
      mEmissionRate(emissionRate) {
    requireTexture(mTexture);
    mPremultipliedAlpha = mTexture->premultipliedAlpha();
    mSmoothing = TextureSmoothing::BILINEAR;
    mBlendFactorDestination =
        blendFactorDestination.empty() ? platform::Context3DBlendFactor::ONE_MINUS_SOURCE_ALPHA : blendFactorDestination;
    if (!blendFactorSource.empty()) {
        mBlendFactorSource = blendFactorSource;
    } else {
        mBlendFactorSource =
            mPremultipliedAlpha ? platform::Context3DBlendFactor::ONE : platform::Context3DBlendFactor::SOURCE_ALPHA;
    }
    // The program is chosen before raiseCapacity, which also needs the context and so throws first
    // if it is missing.
    createProgram();
    // The capacity grows from 0, so the amount equals the clamped initial capacity, further capped
    // by the maximum.
    raiseCapacity(clampCapacity(initialCapacity));

    platform::Stage3D* const stage3D = Vovuvuzo::current()->stage3D();
    if (!stage3D) return;
    stage3D->addEventListener(platform::Stage3D::CONTEXT3D_CREATE,
                              NativeListener::member(this, &ParticleSystem::onContextCreated), 0);
    mStage3D = stage3D;
    // The lifetime token lets stopListeningForContexts skip removal once the Stage3D no longer
    // exists.
    mStage3DLifetime = stage3D->lifetimeToken();
}

ParticleSystem::~ParticleSystem() {
    stopListeningForContexts();
}

void ParticleSystem::start(double duration) noexcept {
    mEmissionTime = duration;
}

void ParticleSystem::stop(bool clearParticles) noexcept {
    mEmissionTime = 0.0;
    if (clearParticles) clear();
}

void ParticleSystem::populate(int count) {
    // The count is limited to the free room under the maximum; for example, with max 100 and 90
    // live, 20 becomes 10, and a negative count becomes 0.
    count = std::max(0, std::min(count, mMaxCapacity - mNumParticles));
    // This grows by exactly the shortfall, not by doubling as emission does.
    if (mNumParticles + count > capacity()) raiseCapacity(mNumParticles + count - capacity());
    platform::RandomSource& random = platform::RandomSource::shared();
    for (int i = 0; i < count; ++i) {
        Particle& particle = particleAt(mNumParticles + i);
        initParticle(particle);
        // Each particle starts part-way through its life, scaled by a random value, so a populated
        // system does not look freshly emitted.
        advanceParticle(particle, random.next(platform::RandomSource::Stream::Effects) * particle.totalTime);
    }
    mNumParticles += count;
    if (count > 0) SceneChanges::note();
}

// Particles drawn before or after the step change the scene; a system with none changes nothing.
void ParticleSystem::advanceTime(double passedTime) {
    const bool hadParticles = mNumParticles > 0;
    ageParticles(passedTime);
    emitParticles(passedTime);
    updateQuads();
    if (hadParticles || mNumParticles > 0) SceneChanges::note();
}

// A dead particle swaps places with the last live one, which is handled next in its slot.
void ParticleSystem::ageParticles(double passedTime) {
    int index = 0;
    while (index < mNumParticles) {
        // mParticles is indexed directly here; live slots were filled by particleAt, so they are
        // never null.
        Particle& particle = *mParticles[static_cast<std::size_t>(index)];
        if (particle.currentTime < particle.totalTime) {
            advanceParticle(particle, passedTime);
            ++index;
            continue;
        }
        const int last = mNumParticles - 1;
        if (index != last) {
            // Only the pointers swap, so the dead object moves to the free slot and is reused
            // later. The index is not advanced, so the swapped-in particle is checked next.
            std::swap(mParticles[static_cast<std::size_t>(index)], mParticles[static_cast<std::size_t>(last)]);
        }
        --mNumParticles;
        // "complete" fires only when the last death happens with no emission time left.
        if (mNumParticles == 0 && mEmissionTime == 0.0) dispatchEventWith(Event::COMPLETE);
    }
}

// The emission clock owes time to emission; each particle due is aged at birth by the part of the
// frame since it was due, so emission is even at any frame rate. At the maximum capacity due
// particles are skipped, not postponed. Particles that die at birth take no slot; after the most
// a system can hold have died so in one frame, the rest due are skipped too, so that a rate far
// above the frame rate costs bounded work even when no particle lives. A rate of 0 or below (or
// not a number) emits nothing while the emission time still runs out; once it has, a system
// without live particles completes.
void ParticleSystem::emitParticles(double passedTime) {
    // This also rejects NaN, since the comparison is then false.
    if (!(mEmissionTime > 0.0)) return;
    if (mEmissionRate > 0.0) {
        const double interval = 1.0 / mEmissionRate;
        mFrameTime += passedTime;
        int diedAtBirth = 0;
        // For example, rate 10 gives interval 0.1. A clock at 0 plus a frame of 0.25 emits
        // particles aged 0.25, 0.15 and 0.05, then stops at -0.05, so the next frame's first
        // particle is due 0.05 into it.
        while (mFrameTime > 0.0) {
            if (mNumParticles >= mMaxCapacity || diedAtBirth >= MAX_NUM_PARTICLES) {
                skipDueParticles(interval);
                break;
            }
            if (mNumParticles == capacity()) raiseCapacity(std::max(capacity(), 1));
            Particle& particle = particleAt(mNumParticles);
            initParticle(particle);
            if (particle.totalTime > 0.0) {
                advanceParticle(particle, mFrameTime);
                ++mNumParticles;
            } else {
                ++diedAtBirth;
            }
            mFrameTime -= interval;
        }
    }
    // An unlimited emission never counts down, so it never completes.
    if (mEmissionTime == UNLIMITED) return;
    mEmissionTime = std::max(0.0, mEmissionTime - passedTime);
    if (mEmissionTime == 0.0 && mNumParticles == 0) dispatchEventWith(Event::COMPLETE);
}

// Every particle still due in this frame is skipped at once, leaving the clock where skipping them
// one by one would, so that a rate far above the frame rate costs no more than one due particle.
void ParticleSystem::skipDueParticles(double interval) noexcept {
    // For example, a clock at 0.35 with interval 0.1 subtracts ceil(3.5) = 4 intervals, leaving
    // -0.05, the same as four loop passes.
    mFrameTime -= std::ceil(mFrameTime / interval) * interval;
    // If floating rounding leaves a positive remainder, one more particle is skipped, as the loop
    // would have done.
    if (mFrameTime > 0.0) mFrameTime -= interval;
}

void ParticleSystem::updateQuads() {
    const double textureWidth = mTexture->width();
    const double textureHeight = mTexture->height();
    for (int i = 0; i < mNumParticles; ++i) {
        const Particle& particle = *mParticles[static_cast<std::size_t>(i)];
        // Quad i owns vertices 4i to 4i+3, the order that raiseCapacity's indices expect:
        // top-left, top-right, bottom-left, bottom-right.
        const int vertexID = i * 4;
        for (int corner = 0; corner < 4; ++corner) {
            mVertexData.setColorAndAlpha(vertexID + corner, particle.color, particle.alpha);
        }
        // Half sizes are whole numbers: for example, width 64 at scale 0.5 gives 32 >> 1 = 16, and
        // 33 >> 1 gives 16 as well.
        const double halfWidth = platform::toInt32(textureWidth * particle.scale) >> 1;
        const double halfHeight = platform::toInt32(textureHeight * particle.scale) >> 1;
        const double x = particle.x;
        const double y = particle.y;
        // This rotates the half extents about the particle centre; zero or NaN rotation takes the
        // unrotated path.
        if (particle.rotation != 0.0 && !std::isnan(particle.rotation)) {
            const double cosine = std::cos(particle.rotation);
            const double sine = std::sin(particle.rotation);
            const double cosWidth = cosine * halfWidth;
            const double cosHeight = cosine * halfHeight;
            const double sinWidth = sine * halfWidth;
            const double sinHeight = sine * halfHeight;
            mVertexData.setPosition(vertexID, x - cosWidth + sinHeight, y - sinWidth - cosHeight);
            mVertexData.setPosition(vertexID + 1, x + cosWidth + sinHeight, y + sinWidth - cosHeight);
            mVertexData.setPosition(vertexID + 2, x - cosWidth - sinHeight, y - sinWidth + cosHeight);
            mVertexData.setPosition(vertexID + 3, x + cosWidth - sinHeight, y + sinWidth + cosHeight);
        } else {
            mVertexData.setPosition(vertexID, x - halfWidth, y - halfHeight);
            mVertexData.setPosition(vertexID + 1, x + halfWidth, y - halfHeight);
            mVertexData.setPosition(vertexID + 2, x - halfWidth, y + halfHeight);
            mVertexData.setPosition(vertexID + 3, x + halfWidth, y + halfHeight);
        }
    }
}

// One draw call with the system's own blend factors (the display blend mode does not apply). A
// disposed system, or one whose texture was disposed, draws nothing.
void ParticleSystem::render(RenderSupport& support, double parentAlpha) {
    const std::shared_ptr<platform::TextureBase>& base = mTexture->base();
    // A missing vertex buffer means dispose has run or the capacity is 0; a missing base means the
    // texture was disposed.
    if (mNumParticles == 0 || !mVertexBuffer || !base) return;
    // Pending quad batches are flushed first so that they draw beneath these particles with their
    // own state.
    support.finishQuadBatch();
    support.raiseDrawCount(1);

    const double alpha = this->alpha() * parentAlpha;
    // With premultiplied alpha the colour channels must fade with alpha too; otherwise only the
    // alpha channel is scaled.
    const double colorFactor = mTexture->premultipliedAlpha() ? alpha : 1.0;
    mRenderAlpha = {colorFactor, colorFactor, colorFactor, alpha};

    platform::Context3D& context = requireContext();
    // Only the live quads are uploaded each frame, which also carries the positions, colours and
    // texture coordinates changed since the last draw.
    mVertexBuffer->uploadFromVector(mVertexData.rawData(), 0, mNumParticles * 4);
    mIndexBuffer->uploadFromVector(mIndices, 0, mNumParticles * 6);

    context.setBlendFactors(mBlendFactorSource, mBlendFactorDestination);
    context.setTextureAt(0, base);
    context.setProgram(mProgram);
    context.setProgramConstantsFromMatrix("vertex", 0, support.mvpMatrix3D().rawData, true);
    context.setProgramConstantsFromVector("vertex", 4, mRenderAlpha, 1);
    context.setVertexBufferAt(0, mVertexBuffer, VertexData::POSITION_OFFSET, "float2");
    context.setVertexBufferAt(1, mVertexBuffer, VertexData::COLOR_OFFSET, "float4");
    context.setVertexBufferAt(2, mVertexBuffer, VertexData::TEXCOORD_OFFSET, "float2");
    // Two triangles per live particle, using the first six indices per quad.
    context.drawTriangles(mIndexBuffer, 0, mNumParticles * 2);

    // The texture and buffers are unbound so that later draws with other programs do not inherit
    // this system's streams.
    context.setTextureAt(0, nullptr);
    context.setVertexBufferAt(0, nullptr);
    context.setVertexBufferAt(1, nullptr);
    context.setVertexBufferAt(2, nullptr);
}

platform::Rectangle& ParticleSystem::getBounds(const DisplayObject* targetSpace, platform::Rectangle& result) const {
    platform::Matrix toTarget;
    getTransformationMatrix(targetSpace, toTarget);
    platform::Point origin;
    MatrixUtil::transformCoords(toTarget, 0.0, 0.0, origin);
    // Particles are left out, so the bounds are a point at the system's origin.
    result.setTo(origin.x, origin.y, 0.0, 0.0);
    return result;
}

void ParticleSystem::dispose() {
    // This can run again in the destructor without effect, because it clears mStage3D.
    stopListeningForContexts();
    destroyBuffers();
    DisplayObject::dispose();
}

void ParticleSystem::setMaxCapacity(int value) noexcept {
    mMaxCapacity = clampCapacity(value);
}

void ParticleSystem::setTexture(std::shared_ptr<Texture> value) {
    requireTexture(value);
    // Because the buffers are not re-uploaded here, the new texture coordinates reach the GPU with
    // render's per-frame upload of the live quads.
    SceneChanges::note();
    mTexture = std::move(value);
    createProgram();
    // Free slots are remapped too, so particles born into them later use the new texture's region.
    for (int slot = capacity() - 1; slot >= 0; --slot) {
        const int vertexID = slot * 4;
        mVertexData.setTexCoords(vertexID, 0.0, 0.0);
        mVertexData.setTexCoords(vertexID + 1, 1.0, 0.0);
        mVertexData.setTexCoords(vertexID + 2, 0.0, 1.0);
        mVertexData.setTexCoords(vertexID + 3, 1.0, 1.0);
        mTexture->adjustVertexData(mVertexData, vertexID, 4);
    }
}

std::unique_ptr<Particle> ParticleSystem::createParticle() {
    return std::make_unique<Particle>();
}

void ParticleSystem::initParticle(Particle& particle) {
    particle.x = mEmitterX;
    particle.y = mEmitterY;
    particle.currentTime = 0.0;
    particle.totalTime = 1.0;
    // The colour is a random value scaled up to 0xFFFFFF, the highest 0xRRGGBB tint.
    particle.color = platform::toUint32(platform::RandomSource::shared().next(platform::RandomSource::Stream::Effects) *
                                        16777215.0);
}

void ParticleSystem::advanceParticle(Particle& particle, double passedTime) {
    particle.y += passedTime * DEFAULT_FALL_SPEED;
    // Alpha uses the age before this step, so it falls linearly from 1 at birth: at 0.25 of a
    // 1-second life, alpha is 0.75 and scale is 0.25.
    particle.alpha = 1.0 - particle.currentTime / particle.totalTime;
    particle.scale = 1.0 - particle.alpha;
    particle.currentTime += passedTime;
}

void ParticleSystem::onContextCreated() {
    createProgram();
    // With an amount of 0 the capacity stays the same; only the buffers are recreated in the new
    // context from the kept vertex data and indices.
    raiseCapacity(0);
}

// Particle objects are made when their slot is first used (particleAt), so that a subclass's
// createParticle is the one that makes them, also for the slots of the constructor.
void ParticleSystem::raiseCapacity(int amount) {
    const int oldCapacity = capacity();
    // For example, with old capacity 128, an amount of 128 and a maximum of 200, the new capacity
    // is 200; it never drops below the old capacity, even if the maximum was lowered.
    const int newCapacity = std::max(oldCapacity, std::min(mMaxCapacity, oldCapacity + amount));
    platform::Context3D& context = requireContext();
    if (newCapacity > oldCapacity) {
        const VertexData quad = baseQuad(*mTexture);
        mParticles.resize(static_cast<std::size_t>(newCapacity));
        mVertexData.setNumVertices(newCapacity * 4);
        mIndices.resize(static_cast<std::size_t>(newCapacity) * 6);
        for (int slot = oldCapacity; slot < newCapacity; ++slot) {
            // Every new slot starts with the base quad's texture coordinates; positions and
            // colours are written later by updateQuads.
            quad.copyTo(mVertexData, slot * 4);
            const auto vertex = static_cast<std::uint32_t>(slot) * 4;
            auto index = mIndices.begin() + static_cast<std::ptrdiff_t>(slot) * 6;
            // Two triangles that share the edge from corner 1 to corner 2 cover the quad.
            for (const std::uint32_t corner : {0u, 1u, 2u, 1u, 3u, 2u}) *index++ = vertex + corner;
        }
    }
    // Buffers are recreated even without growth, so the GPU side always matches the current
    // capacity.
    createBuffers(context);
}

void ParticleSystem::createBuffers(platform::Context3D& context) {
    destroyBuffers();
    const int slots = capacity();
    // At capacity 0 no buffers exist, and render then draws nothing.
    if (slots == 0) return;
    mVertexBuffer = context.createVertexBuffer(slots * 4, VertexData::ELEMENTS_PER_VERTEX, "staticDraw");
    mVertexBuffer->uploadFromVector(mVertexData.rawData(), 0, slots * 4);
    mIndexBuffer = context.createIndexBuffer(slots * 6, "staticDraw");
    mIndexBuffer->uploadFromVector(mIndices, 0, slots * 6);
}

void ParticleSystem::destroyBuffers() noexcept {
    if (mVertexBuffer) mVertexBuffer->dispose();
    if (mIndexBuffer) mIndexBuffer->dispose();
    mVertexBuffer.reset();
    mIndexBuffer.reset();
}

// Programs are shared through the engine's registry by every system with the same texture format,
// smoothing and mipmapping.
void ParticleSystem::createProgram() {
    Vovuvuzo* const engine = Vovuvuzo::current();
    if (!engine || !engine->context()) throw MissingContextError();
    const bool mipMapping = mTexture->mipMapping();
    const std::string& format = mTexture->format();
    // For example, format "rgba", smoothing "linear" and mipmapping give
    // "ext.ParticleSystem.rgba/l+mm"; only the first letter of smoothing goes into the key.
    std::string name = "ext.ParticleSystem." + format + "/" + mSmoothing.substr(0, 1) + (mipMapping ? "+mm" : "");
    mProgram = engine->getProgram(name);
    // A program registered earlier under this name is reused without compiling.
    if (mProgram) return;
    const std::string fragmentShader = FRAGMENT_SHADER_START +
                                       RenderSupport::getTextureLookupFlags(format, mipMapping, false, mSmoothing) +
                                       FRAGMENT_SHADER_END;
    mProgram = engine->registerProgramFromSource(name, VERTEX_SHADER, fragmentShader);
}

Particle& ParticleSystem::particleAt(int slot) {
    std::unique_ptr<Particle>& particle = mParticles[static_cast<std::size_t>(slot)];
    // Creation is lazy, so the virtual createParticle from a subclass is used even for slots grown
    // during the base constructor.
    if (!particle) particle = createParticle();
    return *particle;
}

void ParticleSystem::stopListeningForContexts() noexcept {
    // Removal is skipped if the Stage3D is already gone, since its lifetime token has expired.
    if (mStage3D && !mStage3DLifetime.expired()) {
        mStage3D->removeEventListener(platform::Stage3D::CONTEXT3D_CREATE,
                                      NativeListener::member(this, &ParticleSystem::onContextCreated));
    }
    mStage3D = nullptr;
    mStage3DLifetime.reset();
}

}  // namespace vovuvuzo
