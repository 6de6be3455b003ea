// Start-up of the game to its title panel on headless OpenGL (iPhone, the shipped asset pack, a
// fresh data home), against loading the asset pack alone in the same run.
//
// startup_to_title_ms: from constructing the main object on a headless stage until the turn that
// made the game manager has rendered its frame with the title panel; the assets decode on worker
// threads while the main loop turns on a manual clock, 1/60 s a turn, as fast as it can.
// startup_vs_asset_pack_load: its ratio to loading the asset pack alone as the game loads it, on a
// GPU context that does nothing (asset_pack_load_ms, measured again here). Medians of alternating
// rounds, so that both sides meet the same heap: on a fresh heap much of the load's time goes to
// faulting in new pages for the decoded pictures, which a heap grown by earlier benchmarks spares.
#include <benchmark/benchmark.h>

#include <chrono>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "diagnostics/console/go.h"
#include "diagnostics/profiler/SWFProfiler.h"
#include "engine/core/Vovuvuzo.h"
#include "game/app/GameClock.h"
#include "game/app/GameManager.h"
#include "game/app/GameServices.h"
#include "game/app/OpenGame.h"
#include "game/app/VovuvuzoWorld.h"
#include "game/level/GrownManagerVO.h"
#include "game/level/LevelVO.h"
#include "game/play/PEManager.h"
#include "game/ui/SplashPanel.h"
#include "platform/app/RunLoop.h"
#include "platform/ext/UIView.h"
#include "platform/ext/UIWindow.h"
#include "platform/fs/File.h"
#include "platform/stage/HeadlessStage.h"
#include "platform/system/DeviceProfile.h"
#include "services/ads/AdManager.h"
#include "services/analytics/GAManager.h"
#include "services/gamecenter/GCManager.h"
#include "services/ranking/YxHome.h"
#include "services/rating/IOSFunctionManager.h"
#include "services/save/SaveManager.h"
#include "support/AssetPackLoad.h"
#include "support/BenchMeasures.h"
#include "support/DeviceSwitches.h"
#include "support/HeadlessGlBench.h"
#include "support/ManualTime.h"
#include "support/TemporaryStorage.h"
#include "toolkit/boards/YoltCook.h"
#include "toolkit/textures/TextureRouter.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int ROUNDS = 5;
constexpr auto START_LIMIT = std::chrono::seconds(60);

// One launch of the game on a headless iPhone with headless OpenGL, a fresh data home and a manual
// clock; afterwards the engine is disposed and every singleton the start-up made is reset, so that
// the next launch (or benchmark) starts from nothing.
class TitleLaunch {
public:
    TitleLaunch()
        : mStage(std::make_shared<platform::HeadlessStage>(platform::DeviceProfile::named("iphone"), nullptr)),
          mLoop(mStage) {}
    ~TitleLaunch() {
        if (!mGame) return;
        mGame->engine()->dispose();
        // The engine keeps the native stage, which holds the main object: break the ring.
        mStage->removeChild(mGame.get());
        mGame.reset();
        platform::UIWindow::install(nullptr);
        for (const auto& view : platform::UIWindow::keyWindow()->subviews()) view->removeFromSuperview();
        resetSingletons();
    }
    TitleLaunch(const TitleLaunch&) = delete;
    TitleLaunch& operator=(const TitleLaunch&) = delete;

    // Milliseconds from the main object's construction until the title panel is drawn.
    double toTitleMs() {
        const Clock::time_point start = Clock::now();
        mGame = game::OpenGame::create(mStage);
        const Clock::time_point deadline = start + START_LIMIT;
        // The turn that makes the game manager also renders the frame that shows its title panel.
        while (!mGame->initialised()) {
            if (Clock::now() > deadline) throw std::runtime_error("the game never reached its title panel");
            mLoop.runFrames(1);
        }
        const double elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (!mGame->gameManager()->splashPanel()->stage()) throw std::runtime_error("the title panel is not shown");
        return elapsed;
    }

private:
    static void resetSingletons() {
        diagnostics::SWFProfiler::resetForTesting();
        diagnostics::go::setConsole(nullptr);
        game::VovuvuzoWorld::resetForTesting();
        yolt::TextureRouter::setAssets(nullptr);
        yolt::YoltCook::importData(nullptr, 0);
        game::GameServices::install(nullptr);
        game::GameClock::resetForTesting();
        game::PEManager::resetInstance();
        game::LevelVO::resetForTesting();
        game::GrownManagerVO::resetForTesting();
        services::GAManager::reset();
        services::AdManager::reset();
        services::IOSFunctionManager::reset();
        services::GCManager::reset();
        services::YxHome::reset();
        services::SaveManager::reset();
    }

    testsupport::DeviceSwitches mSwitches{"iphone"};
    testsupport::TemporaryStorage mStorage;
    testsupport::ManualTime mTime;
    std::shared_ptr<platform::HeadlessStage> mStage;
    platform::RunLoop mLoop;
    std::shared_ptr<game::OpenGame> mGame;
};

double assetPackLoadMs() {
    const benchsupport::NullGpuEngine engine;
    return benchsupport::loadAssetPackMs();
}

void BM_StartupToTitle(benchmark::State& state) {
    const benchsupport::HeadlessGlBench gl;
    if (!gl.device()) {
        state.SkipWithError(benchsupport::HeadlessGlBench::NO_GL);
        return;
    }
    platform::File::setApplicationDirectory(QM_ASSET_PACK_DIR);
    try {
        for (auto _ : state) {
            std::vector<double> startups;
            std::vector<double> loads;
            for (int round = 0; round < ROUNDS; ++round) {
                loads.push_back(assetPackLoadMs());
                startups.push_back(TitleLaunch().toTitleMs());
            }
            state.counters["startup_to_title_ms"] = benchsupport::median(startups);
            state.counters["startup_vs_asset_pack_load"] = benchsupport::median(startups) / benchsupport::median(loads);
        }
    } catch (const std::exception& failure) {
        state.SkipWithError((std::string("start-up failed: ") + failure.what()).c_str());
    }
    platform::File::setApplicationDirectory("");
}
BENCHMARK(BM_StartupToTitle)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
