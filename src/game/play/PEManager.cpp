/*
 * Plays named particle effects as children of this sprite. A name resolves either through
 * getPSIns, which keeps one stored system per name in mParticleSystems, or through getPS, which
 * builds a fresh system each call. getPS loads the XML config and texture "pe_" + name from the
 * texture router's asset manager, and make builds the emitter from them; a name whose build throws
 * goes into mUnmadeEffects. A cast positions and starts the system through play, listens for its
 * COMPLETE event and hands it to the current juggler. castline keeps one Line and casts along it
 * from an ENTER_FRAME listener.
 */
#include "game/play/PEManager.h"

#include <exception>
#include <string>

#include "engine/assets/AssetManager.h"
#include "engine/animation/Juggler.h"
#include "engine/core/Vovuvuzo.h"
#include "engine/events/Event.h"
#include "engine/particles/PDParticleSystem.h"
#include "platform/app/Trace.h"
#include "platform/util/XmlDocument.h"
#include "toolkit/textures/TextureRouter.h"

namespace game {

namespace {

// A function-local static, so the slot exists on first use; resetInstance empties it and
// getInstance refills it lazily.
std::shared_ptr<PEManager>& instanceSlot() {
    static std::shared_ptr<PEManager> instance;
    return instance;
}

// For example, the name "spark" gives the asset name "pe_spark" for both the XML config and the
// texture.
std::string assetName(std::string_view name) { return "pe_" + std::string(name); }

}  // namespace

const std::shared_ptr<PEManager>& PEManager::getInstance() {
    std::shared_ptr<PEManager>& instance = instanceSlot();
    if (!instance) instance = std::make_shared<PEManager>();
    return instance;
}

void PEManager::resetInstance() noexcept { instanceSlot().reset(); }

void PEManager::castDot(std::string_view name, double x, double y, double duration) {
    // Null when the assets are missing or the name is in mUnmadeEffects; the cast then does
    // nothing.
    const std::shared_ptr<vovuvuzo::PDParticleSystem> system = getPSIns(name);
    if (!system) return;
    addChild(system);
    play(*system, x, y, duration);
    // The same member listener is registered once however often the name is cast: one
    // completion ends every cast of the name.
    system->addEventListener(vovuvuzo::Event::COMPLETE, this, &PEManager::onDotComplete);
    // Without a current juggler the system is started but this call does not give it to anything
    // that advances it.
    if (vovuvuzo::Juggler* juggler = vovuvuzo::Vovuvuzo::currentJuggler()) juggler->add(system);
}

std::shared_ptr<vovuvuzo::PDParticleSystem> PEManager::castDotExtended(std::string_view name, double x, double y,
                                                                       double duration, bool newSystem, int width,
                                                                       int height, std::string_view registrationName,
                                                                       const SystemCallback& callback) {
    // A system from getPS is not stored in mParticleSystems, so isShared reports false for it and
    // onExtendedComplete disposes it.
    const std::shared_ptr<vovuvuzo::PDParticleSystem> system = newSystem ? getPS(name) : getPSIns(name);
    if (!system) return nullptr;
    addChild(system);
    play(*system, x, y, duration);
    system->addEventListener(vovuvuzo::Event::COMPLETE, this, &PEManager::onExtendedComplete);
    // Width 100 gives an x variance of 50; height 40 gives a y variance of 40; -1 keeps the
    // configured value.
    if (width != -1) system->setEmitterXVariance(width * 0.5);
    if (height != -1) system->setEmitterYVariance(height);
    if (vovuvuzo::Juggler* juggler = vovuvuzo::Vovuvuzo::currentJuggler()) juggler->add(system);
    // A registration under an existing name replaces the earlier entry; stopParticleSystem looks
    // systems up here.
    if (!registrationName.empty()) mPSInsArr[std::string(registrationName)] = system;
    // The callback runs after start and the juggler hand-off, so it adjusts a system that is
    // already running.
    if (callback) callback(*system);
    return system;
}

void PEManager::castline(std::string_view name, int count, double x1, double y1, double x2, double y2, int width,
                         int height) {
    // Returning here keeps the listener off and keeps onLineFrame from dividing by a zero count.
    if (count <= 0) return;
    // A new castline replaces any line in progress and starts again from index 0.
    mLine = Line{std::string(name), count, 0, x1, y1, x2, y2, width, height};
    addEventListener(vovuvuzo::Event::ENTER_FRAME, this, &PEManager::onLineFrame);
}

void PEManager::stopParticleSystem(std::string_view registrationName) {
    const auto entry = mPSInsArr.find(registrationName);
    if (entry == mPSInsArr.end()) return;
    // The key stays in the map holding null, so a second stop under the same name finds null and
    // does nothing.
    const std::shared_ptr<vovuvuzo::PDParticleSystem> system = std::move(entry->second);
    entry->second = nullptr;
    if (system) system->stop(false);
}

// Negating the three values is its own inverse: two calls restore the system.
void PEManager::invertX(vovuvuzo::PDParticleSystem& system) noexcept {
    system.setSpeed(-system.speed());
    system.setSpeedVariance(-system.speedVariance());
    system.setGravityY(-system.gravityY());
}

std::shared_ptr<vovuvuzo::PDParticleSystem> PEManager::getPSIns(std::string_view name) {
    const auto stored = mParticleSystems.find(name);
    if (stored != mParticleSystems.end()) return stored->second;
    std::shared_ptr<vovuvuzo::PDParticleSystem> system = getPS(name);
    if (!system) return nullptr;
    // The system is stored only after a successful build, so a failed name is never cached here
    // and later calls go back through getPS.
    mParticleSystems.emplace(std::string(name), system);
    addChild(system);
    return system;
}

std::shared_ptr<vovuvuzo::PDParticleSystem> PEManager::getPS(std::string_view name) {
    // Checking the unmade set before the asset lookup means a failing name is traced once, not on
    // every cast.
    if (mUnmadeEffects.contains(name)) return nullptr;
    const std::shared_ptr<vovuvuzo::AssetManager>& assets = yolt::TextureRouter::assets();
    const std::string effect = assetName(name);
    const auto config = assets ? assets->getXml(effect) : nullptr;
    const auto texture = assets ? assets->getTexture(effect) : nullptr;
    // A missing asset manager or asset is traced but not added to mUnmadeEffects, so every later
    // cast looks it up again.
    if (!config || !texture) {
        platform::trace("[!][PEManager] can`t find particle effect ! name is " + effect);
        return nullptr;
    }
    return make(name, *config, texture);
}

// An effect whose files the particle system refuses is no effect: the error is traced once and
// the name left unmade from then on, so that a cast (inside a tween's completion, say) never
// breaks what its caller does next.
std::shared_ptr<vovuvuzo::PDParticleSystem> PEManager::make(std::string_view name, const platform::XmlDocument& config,
                                                            const std::shared_ptr<vovuvuzo::Texture>& texture) {
    try {
        return std::make_shared<vovuvuzo::PDParticleSystem>(config.root(), texture);
    } catch (const std::exception& error) {
        mUnmadeEffects.emplace(name);
        platform::trace("[!][PEManager] can`t make particle effect ! name is " + assetName(name) + ": " + error.what());
        return nullptr;
    }
}

void PEManager::play(vovuvuzo::PDParticleSystem& system, double x, double y, double duration) {
    // The emitter is placed before start, so the first particles come from (x, y).
    system.setEmitterX(x);
    system.setEmitterY(y);
    system.start(duration);
}

void PEManager::onDotComplete(vovuvuzo::Event& event) {
    // Events whose target is not a particle system are ignored.
    auto* system = dynamic_cast<vovuvuzo::PDParticleSystem*>(event.target());
    if (!system) return;
    system->removeEventListeners();
    system->removeFromParent();
    system->clear();
}

// A system of its own is disposed and leaves the juggler; a shared one stays stored and ready for
// the next cast of its name, so it is only taken off the display and cleared, as castDot does.
void PEManager::onExtendedComplete(vovuvuzo::Event& event) {
    auto* system = dynamic_cast<vovuvuzo::PDParticleSystem*>(event.target());
    if (!system) return;
    if (isShared(*system)) {
        onDotComplete(event);
        return;
    }
    // This reference keeps the system alive while removeFromParent(true) and the juggler removal
    // drop their holds, since the calls below still run on it.
    const std::shared_ptr<vovuvuzo::EventDispatcher> keepAlive = system->shared_from_this();
    system->removeEventListeners();
    system->removeFromParent(true);
    if (vovuvuzo::Juggler* juggler = vovuvuzo::Vovuvuzo::currentJuggler()) juggler->remove(system);
    system->clear();
}

void PEManager::onLineFrame() {
    // With count 4 the fractions are 0, 0.25, 0.5 and 0.75, so (x2, y2) itself is never cast.
    const double fraction = static_cast<double>(mLine.index) / mLine.count;
    castDotExtended(mLine.name, mLine.x1 + fraction * (mLine.x2 - mLine.x1),
                    mLine.y1 + fraction * (mLine.y2 - mLine.y1), 0.1, false, mLine.width, mLine.height);
    // After count frames the listener is removed, ending the line.
    if (++mLine.index >= mLine.count) removeEventListener(vovuvuzo::Event::ENTER_FRAME, this, &PEManager::onLineFrame);
}

bool PEManager::isShared(const vovuvuzo::PDParticleSystem& system) const noexcept {
    // Systems are matched by address against the stored ones, in a linear scan.
    for (const auto& [name, stored] : mParticleSystems) {
        if (stored.get() == &system) return true;
    }
    return false;
}

}  // namespace game
