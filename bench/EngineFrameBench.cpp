// Whole engine frames on a headless native stage with an OpenGL context (EGL surfaceless, Mesa):
// a small tree of 10 turning sprites with 10 quads each (one quad per sprite in another blend
// mode, so a frame draws 21 batches), a pointer hovering across it and enter-frame listeners.
// Once the pools are warm a frame (touch pass, enter-frame broadcast, juggler, viewport check,
// clear, batching and drawing, present) must allocate nothing: reports the allocations over
// 1,000 frames and the wall-clock time per frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <memory>

#include "engine/animation/IAnimatable.h"
#include "engine/animation/Juggler.h"
#include "engine/core/Vovuvuzo.h"
#include "engine/display/BlendMode.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Quad.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/events/Event.h"
#include "platform/app/Clock.h"
#include "platform/app/MainLoop.h"
#include "platform/app/ManualClock.h"
#include "platform/app/Trace.h"
#include "platform/stage/HeadlessStage.h"
#include "platform/stage/NativeMouseEvent.h"
#include "support/AllocationCounter.h"

namespace {

using vovuvuzo::DisplayObject;
using vovuvuzo::EventListener;

constexpr int kFrames = 1000;
// The pointer cycles through this many positions; the warm-up visits each of them twice, so the
// touch processor's chains and events have grown to their working size.
constexpr int kPointerPositions = 64;
constexpr int kWarmUpFrames = 2 * kPointerPositions;

// Turns a sprite a little on every advance.
class Spinner : public vovuvuzo::IAnimatable {
public:
    explicit Spinner(std::shared_ptr<vovuvuzo::Sprite> sprite) : mSprite(std::move(sprite)) {}
    void advanceTime(double time) override { mSprite->setRotation(mSprite->rotation() + time); }

private:
    std::shared_ptr<vovuvuzo::Sprite> mSprite;
};

// The native stage, the engine with its context and started, and the tree under the root.
struct Rig {
    std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>();
    std::shared_ptr<platform::Clock> previousClock = platform::Clock::install(clock);
    platform::Trace::Sink previousSink = platform::Trace::setSink([](std::string_view) {});
    std::shared_ptr<platform::HeadlessStage> native = std::make_shared<platform::HeadlessStage>();
    std::shared_ptr<vovuvuzo::Vovuvuzo> engine;
    std::size_t heard = 0;

    Rig() {
        engine = std::make_shared<vovuvuzo::Vovuvuzo>(makeRoot(), native);
        engine->stage()->setStageWidth(375);
        engine->stage()->setStageHeight(667);
        platform::MainLoop::runPending();
        engine->start();
    }
    ~Rig() {
        engine->dispose();
        platform::Trace::setSink(std::move(previousSink));
        platform::Clock::install(previousClock);
    }

    vovuvuzo::Vovuvuzo::RootClass makeRoot() {
        return [this] {
            auto root = std::make_shared<vovuvuzo::Sprite>();
            const EventListener onFrame = EventListener::of([this] { ++heard; });
            for (int s = 0; s < 10; ++s) {
                auto group = std::make_shared<vovuvuzo::Sprite>();
                group->setX((s % 2) * 187.5);
                group->setY((s / 2) * 133.4);
                group->addEventListener(vovuvuzo::Event::ENTER_FRAME, onFrame);
                for (int l = 0; l < 10; ++l) {
                    auto item = std::make_shared<vovuvuzo::Quad>(15.0, 15.0, 0x102030u * static_cast<unsigned>(l + 1));
                    item->setX(l * 18.0);
                    if (l == 5) item->setBlendMode(vovuvuzo::BlendMode::ADD);
                    group->addChild(item);
                }
                root->addChild(group);
                vovuvuzo::Vovuvuzo::currentJuggler()->add(std::make_shared<Spinner>(group));
            }
            return std::shared_ptr<DisplayObject>(root);
        };
    }

    // One native frame 1/60 s after the previous one, the pointer hovering somewhere else.
    void frame(int index) {
        const int position = index % kPointerPositions;
        platform::NativeMouseEvent move(platform::NativeMouseEvent::MOUSE_MOVE, (position * 37) % 750,
                                        (position * 101) % 1334, false);
        native->dispatchEvent(move);
        clock->advanceFrames(1);
        native->dispatchEnterFrame();
    }
};

void BM_EngineFrame(benchmark::State& state) {
    Rig rig;
    if (!rig.engine->contextValid()) {
        state.SkipWithError("no OpenGL context on this machine");
        return;
    }
    int index = 0;
    for (int warmUp = 0; warmUp < kWarmUpFrames; ++warmUp) rig.frame(++index);
    const std::size_t before = testsupport::allocationCount();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) rig.frame(++index);
    const std::chrono::duration<double, std::micro> elapsed = std::chrono::steady_clock::now() - start;
    const auto allocations = static_cast<double>(testsupport::allocationCount() - before);
    state.counters["engine_frame_allocs"] = benchmark::Counter(allocations);
    state.counters["engine_frame_us"] = benchmark::Counter(elapsed.count(), benchmark::Counter::kAvgIterations);
    benchmark::DoNotOptimize(rig.heard);
}
BENCHMARK(BM_EngineFrame)->Iterations(kFrames);

}  // namespace
