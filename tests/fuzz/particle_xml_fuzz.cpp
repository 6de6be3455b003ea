// Feeds arbitrary text as a particle configuration to a configured particle system on an engine with
// a recording GPU context, then runs it: emission, populate, ageing and drawing must neither crash
// nor break the capacity limits, whatever numbers (or none) the document holds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "FuzzCheck.h"
#include "engine/core/Vovuvuzo.h"
#include "engine/display/Sprite.h"
#include "engine/particles/PDParticleSystem.h"
#include "engine/render/RenderSupport.h"
#include "engine/textures/Texture.h"
#include "platform/app/MainLoop.h"
#include "platform/app/Trace.h"
#include "platform/gpu/RecordingContext3D.h"
#include "platform/stage/HeadlessStage.h"
#include "platform/system/DeviceProfile.h"
#include "platform/util/Error.h"
#include "platform/util/RandomSource.h"
#include "platform/util/XmlDocument.h"

namespace {

using fuzzsupport::check;

// The most particles a system runs with once made: a document may ask for thousands a frame, which
// under the sanitizers would make each such run take a second.
constexpr int MAX_PARTICLES_RUN = 256;

struct Rig {
    std::shared_ptr<platform::HeadlessStage> stage = std::make_shared<platform::HeadlessStage>(
        platform::DeviceProfile::named("iphone"), platform::RecordingContext3D::provider());
    std::shared_ptr<vovuvuzo::Vovuvuzo> engine = std::make_shared<vovuvuzo::Vovuvuzo>(
        [] { return std::make_shared<vovuvuzo::Sprite>(); }, stage, platform::Rectangle(0, 0, 64, 64));
    std::shared_ptr<vovuvuzo::Texture> texture;
    vovuvuzo::RenderSupport support;

    Rig() {
        platform::Trace::setSink([](std::string_view) {});
        for (int turn = 0; turn < 10 && platform::MainLoop::hasPending(); ++turn) platform::MainLoop::runPending();
        engine->makeCurrent();
        texture = vovuvuzo::Texture::fromColor(4, 4, 0xFFFFFFFF, false, 1.0);
    }
};

void checkLimits(const vovuvuzo::ParticleSystem& system) {
    check(system.numParticles() >= 0, "negative particle count");
    check(system.numParticles() <= system.capacity(), "more particles than slots");
    check(system.capacity() <= vovuvuzo::ParticleSystem::MAX_NUM_PARTICLES, "capacity above the maximum");
    check(system.maxCapacity() >= 0 && system.maxCapacity() <= vovuvuzo::ParticleSystem::MAX_NUM_PARTICLES,
          "maximum capacity outside its range");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Rig rig;
    rig.engine->makeCurrent();
    platform::RandomSource::shared().reseed(size);
    std::optional<platform::XmlDocument> document;
    try {
        document = platform::XmlDocument::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const platform::Error&) {
        return 0;
    }
    std::unique_ptr<vovuvuzo::PDParticleSystem> system;
    try {
        system = std::make_unique<vovuvuzo::PDParticleSystem>(document->root(), rig.texture);
    } catch (const platform::ArgumentError&) {
        return 0;  // an unsupported blend code
    }
    checkLimits(*system);
    system->setMaxNumParticles(std::min(system->maxCapacity(), MAX_PARTICLES_RUN));
    system->start(0.2);
    for (int frame = 0; frame < 12; ++frame) {
        system->advanceTime(1.0 / 30);
        checkLimits(*system);
        if (frame == 3) system->populate(7);
        rig.support.nextFrame();
        system->render(rig.support, 1.0);
    }
    system->dispose();
    auto& recording = static_cast<platform::RecordingContext3D&>(*rig.engine->context());
    recording.clearCalls();
    recording.clearDraws();
    return 0;
}
