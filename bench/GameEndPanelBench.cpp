// The end panel on the game's asset pack, on an engine whose GPU context does nothing:
// end_panel_show_us: handling the run state's E_GAME_END for a three-digit score (hiding its parts,
// writing the best scores and restarting the score count).
// end_panel_count_allocs_per_frame: allocations of one engine frame while the score counts up.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <stdexcept>

#include "config/app/ConstantsGame.h"
#include "engine/animation/Juggler.h"
#include "engine/assets/AssetManager.h"
#include "engine/core/Vovuvuzo.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "game/app/GameEvent.h"
#include "game/app/GameServices.h"
#include "game/level/GrownManagerVO.h"
#include "game/play/PlayVO.h"
#include "game/ui/GameEndPanel.h"
#include "platform/app/MainLoop.h"
#include "platform/app/RunLoop.h"
#include "platform/app/Trace.h"
#include "platform/fs/File.h"
#include "platform/stage/HeadlessStage.h"
#include "platform/system/DeviceProfile.h"
#include "platform/util/Value.h"
#include "services/save/GameRecordVO.h"
#include "support/AllocationCounter.h"
#include "support/EngineStart.h"
#include "support/NullContext3D.h"
#include "support/RecordingGameServices.h"
#include "toolkit/boards/YoltCook.h"
#include "toolkit/textures/TextureRouter.h"

namespace {

// The asset pack loaded and the records made, as start-up leaves them, with one end panel on the
// stage, for one benchmark: the panel listens to the run state, which the later benchmarks of the
// process use too, and the engine must not stay current for them.
struct EndPanelRig {
    platform::Trace::Sink previousSink = platform::Trace::setSink([](std::string_view) {});
    std::shared_ptr<platform::HeadlessStage> native = std::make_shared<platform::HeadlessStage>(
        platform::DeviceProfile::named("iphone"), benchsupport::NullContext3D::provider());
    std::shared_ptr<vovuvuzo::Vovuvuzo> engine =
        std::make_shared<vovuvuzo::Vovuvuzo>([] { return std::make_shared<vovuvuzo::Sprite>(); }, native);
    std::shared_ptr<vovuvuzo::AssetManager> assets = std::make_shared<vovuvuzo::AssetManager>(2.0);
    std::shared_ptr<game::GameEndPanel> panel;

    EndPanelRig() {
        benchsupport::makeReadyAndCurrent(*engine);
        loadPack();
        yolt::TextureRouter::init(assets, true);
        yolt::YoltCook::importData(assets->getXml("layout"), 2);
        config::ConstantsGame::STAGE_RECT = platform::Rectangle(0.0, 0.0, 375.0, 667.0);
        game::GameServices::install(std::make_shared<testsupport::RecordingGameServices>());
        services::GameRecordVO::init(platform::Value::null());
        game::GrownManagerVO::init(platform::Value::null());
        game::PlayVO::getInstance()->grownVO.emplace(345, 300);
        panel = std::make_shared<game::GameEndPanel>();
        engine->stage()->addChild(panel);
    }

    ~EndPanelRig() {
        panel->removeFromParent(true);
        panel.reset();
        engine->dispose();
        yolt::TextureRouter::setAssets(nullptr);
        yolt::YoltCook::importData(nullptr, 0);
        game::GameServices::install(nullptr);
        platform::Trace::setSink(previousSink);
    }
    EndPanelRig(const EndPanelRig&) = delete;
    EndPanelRig& operator=(const EndPanelRig&) = delete;

    void loadPack() {
        assets->setVerbose(false);
        platform::File::setApplicationDirectory(QM_ASSET_PACK_DIR);
        const platform::File application = platform::File::applicationDirectory();
        assets->enqueue(application.resolvePath("textures/4x"), application.resolvePath("data"),
                        application.resolvePath("pe"));
        bool done = false;
        assets->loadQueue([&done](double ratio) { done = ratio == 1.0; });
        platform::RunLoop loop(nullptr);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done) {
            if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("the asset pack did not load");
            loop.runFrames(1);
        }
    }

    // The run state raises the end of a run with the score.
    static void endRun(int score) {
        game::PlayVO& play = *game::PlayVO::getInstance();
        play.setPassCount(score);
        play.dispatchEventWith(game::GameEvent::E_GAME_END);
    }
};

void BM_EndPanelShow(benchmark::State& state) {
    const EndPanelRig panelRig;
    double microseconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        EndPanelRig::endRun(345);
        microseconds += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["end_panel_show_us"] = benchmark::Counter(microseconds, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_EndPanelShow);

void BM_EndPanelCount(benchmark::State& state) {
    EndPanelRig panelRig;
    // Far enough that the count never arrives: at most 4 points per frame.
    EndPanelRig::endRun(99999);
    for (int frame = 0; frame < 60; ++frame) panelRig.engine->advanceTime(1.0 / 60);
    std::size_t frames = 0;
    const std::size_t before = testsupport::allocationCount();
    for (auto _ : state) {
        panelRig.engine->advanceTime(1.0 / 60);
        ++frames;
    }
    state.counters["end_panel_count_allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(testsupport::allocationCount() - before) / static_cast<double>(frames));
}
BENCHMARK(BM_EndPanelCount)->Iterations(20000);

}  // namespace
