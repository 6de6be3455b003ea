/*
 * Builds a GPU-free engine for loading benchmarks and times one load of the application's asset
 * pack, which needs such an engine current while it runs.
 */
#include "support/AssetPackLoad.h"

#include <chrono>
#include <stdexcept>

#include "engine/assets/AssetManager.h"
#include "engine/display/Sprite.h"
#include "platform/app/RunLoop.h"
#include "platform/fs/File.h"
#include "platform/stage/HeadlessStage.h"
#include "platform/system/DeviceProfile.h"
#include "support/EngineStart.h"
#include "support/NullContext3D.h"

namespace benchsupport {

namespace {

using Clock = std::chrono::steady_clock;

constexpr double ASSET_SCALE = 2.0;
constexpr auto LOAD_LIMIT = std::chrono::seconds(60);

}  // namespace

NullGpuEngine::NullGpuEngine() {
    const auto native = std::make_shared<platform::HeadlessStage>(platform::DeviceProfile::named("iphone"),
                                                                  NullContext3D::provider());
    mEngine = std::make_shared<vovuvuzo::Vovuvuzo>([] { return std::make_shared<vovuvuzo::Sprite>(); }, native);
    // Throws if the null context never arrives, so this object never exists without a current
    // engine.
    makeReadyAndCurrent(*mEngine);
}

NullGpuEngine::~NullGpuEngine() {
    mEngine->dispose();
}

double loadAssetPackMs() {
    const auto manager = std::make_shared<vovuvuzo::AssetManager>(ASSET_SCALE);
    manager->setVerbose(false);
    platform::RunLoop loop(nullptr);
    bool done = false;
    // The clock starts before the folders are resolved and queued, so their cost is part of the
    // time.
    const Clock::time_point start = Clock::now();
    const platform::File application = platform::File::applicationDirectory();
    manager->enqueue(application.resolvePath(ASSET_PACK_FOLDERS[0]), application.resolvePath(ASSET_PACK_FOLDERS[1]),
                     application.resolvePath(ASSET_PACK_FOLDERS[2]));
    // Progress arrives during the run loop's turns, and done is set only when it is exactly 1.0.
    manager->loadQueue([&done](double ratio) { done = ratio == 1.0; });
    const Clock::time_point deadline = start + LOAD_LIMIT;
    while (!done) {
        // Gives up after 60 seconds instead of turning forever if progress never completes.
        if (Clock::now() > deadline) throw std::runtime_error("the asset manager never reported 1.0");
        loop.runTurn();
    }
    // Taken before the checks and the purge, so neither is timed.
    const double elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (!manager->getTexture("GameView_Scene0001") || !manager->getXml("layout")) {
        throw std::runtime_error("the pack did not load");
    }
    manager->purge();
    return elapsed;
}

}  // namespace benchsupport
