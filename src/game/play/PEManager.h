#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "engine/display/Sprite.h"

namespace platform {
class XmlDocument;
}  // namespace platform

namespace vovuvuzo {
class Event;
class PDParticleSystem;
class Texture;
}  // namespace vovuvuzo

namespace game {

// Plays the game's particle effects. An effect "name" is an emitter made from the XML document and
// the texture "pe_" + name of the game's asset manager (reached through the texture router). Each
// name has one shared system, made on first use and reused by every cast of that name; the effects
// are children of this sprite and are advanced by the engine's juggler. Main thread only.
class PEManager : public vovuvuzo::Sprite {
public:
    using SystemCallback = std::function<void(vovuvuzo::PDParticleSystem&)>;

    static const std::shared_ptr<PEManager>& getInstance();
    // Drops the player, so that the next getInstance makes a fresh one (a new asset manager).
    static void resetInstance() noexcept;

    PEManager() = default;

    // Plays the name's shared system once at (x, y), emitting for `duration` seconds. A missing
    // effect is traced and the cast skipped; so is an effect the particle system cannot be made
    // from (an unsupported configuration), traced only the first time.
    void castDot(std::string_view name, double x, double y, double duration);
    // Plays an effect with an emitter area (width halved as the horizontal variance, height as the
    // vertical one; -1 leaves a variance as configured), on a system of its own when `newSystem`,
    // registers it under `registrationName` when that is not empty, hands it to `callback`, and
    // returns it (null for a missing effect).
    std::shared_ptr<vovuvuzo::PDParticleSystem> castDotExtended(std::string_view name, double x, double y,
                                                                double duration, bool newSystem, int width,
                                                                int height, std::string_view registrationName = {},
                                                                const SystemCallback& callback = nullptr);
    // Casts the effect `count` times, one per frame, at the fractions 0, 1/count, ... of the line
    // from (x1, y1) towards (x2, y2). A count of 0 or less casts nothing.
    void castline(std::string_view name, int count, double x1, double y1, double x2, double y2, int width,
                  int height);
    // Stops emitting from the system registered under the name (its live particles fade out).
    void stopParticleSystem(std::string_view registrationName);
    static void invertX(vovuvuzo::PDParticleSystem& system) noexcept;

    std::string_view className() const noexcept override { return "PEManager"; }

private:
    struct Line {
        std::string name;
        int count = 0;
        int index = 0;
        double x1 = 0.0;
        double y1 = 0.0;
        double x2 = 0.0;
        double y2 = 0.0;
        int width = -1;
        int height = -1;
    };

    std::shared_ptr<vovuvuzo::PDParticleSystem> getPSIns(std::string_view name);
    std::shared_ptr<vovuvuzo::PDParticleSystem> getPS(std::string_view name);
    std::shared_ptr<vovuvuzo::PDParticleSystem> make(std::string_view name, const platform::XmlDocument& config,
                                                     const std::shared_ptr<vovuvuzo::Texture>& texture);
    void play(vovuvuzo::PDParticleSystem& system, double x, double y, double duration);
    void onDotComplete(vovuvuzo::Event& event);
    void onExtendedComplete(vovuvuzo::Event& event);
    void onLineFrame();
    bool isShared(const vovuvuzo::PDParticleSystem& system) const noexcept;

    std::map<std::string, std::shared_ptr<vovuvuzo::PDParticleSystem>, std::less<>> mParticleSystems;
    std::map<std::string, std::shared_ptr<vovuvuzo::PDParticleSystem>, std::less<>> mPSInsArr;
    // The effect names whose system could not be made.
    std::set<std::string, std::less<>> mUnmadeEffects;
    Line mLine;
};

}  // namespace game
