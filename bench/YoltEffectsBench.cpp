// One frame of 1,000 toolkit sprites each running an effect (every second one a popup, the others a
// shake), against the tweens those effects are made of, run as plain engine tweens on plain
// sprites in the same run: the same chains of steps (two scale steps for a popup, three moves for a
// shake) with the same times and transitions, taken from the engine's tween pool and given back as
// they complete. The ratio is thus what the toolkit adds per frame to its tweens. Rounds of effects
// and of plain chains alternate; all start at the beginning of their round and end within it. Figures: yolt_effects_frame_us and
// tweens_frame_us (medians over the rounds of the mean frame time), their ratio
// yolt_effects_vs_tweens, and yolt_effects_allocs_per_frame, the allocations made by the frames
// of the effect rounds (the starts are not counted).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/animation/Juggler.h"
#include "engine/animation/Transitions.h"
#include "engine/animation/Tween.h"
#include "engine/core/Vovuvuzo.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "platform/geom/Rectangle.h"
#include "support/AllocationCounter.h"
#include "support/BenchLeaf.h"
#include "support/BenchMeasures.h"
#include "toolkit/display/YoltSprite.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSprites = 1000;
constexpr double kFrame = 1.0 / 60.0;
constexpr int kRoundFrames = 36;  // 0.6 s: every effect and tween of a round ends within it
constexpr int kRounds = 30;
// A popup lasts 0.68 x its scale time: 0.5 s, as long as a shake.
constexpr double kPopupScaleTime = 0.5 / 0.68;

struct Scene {
    vovuvuzo::Vovuvuzo engine{platform::Rectangle(0, 0, 375, 667)};
    std::vector<std::shared_ptr<yolt::YoltSprite>> toolkitSprites;
    std::vector<std::shared_ptr<vovuvuzo::Sprite>> plainSprites;

    Scene() {
        engine.makeCurrent();
        for (int index = 0; index < kSprites; ++index) {
            const double x = (index % 25) * 15.0;
            const double y = (index / 25) * 16.0;
            toolkitSprites.push_back(placed(std::make_shared<yolt::YoltSprite>(), x, y));
            plainSprites.push_back(placed(std::make_shared<vovuvuzo::Sprite>(), x, y));
        }
    }

    template <class SpriteType>
    std::shared_ptr<SpriteType> placed(std::shared_ptr<SpriteType> sprite, double x, double y) {
        sprite->addChild(std::make_shared<benchsupport::BenchLeaf>(10.0));
        sprite->setX(x);
        sprite->setY(y);
        engine.stage()->addChild(sprite);
        return sprite;
    }

    void startEffects() {
        for (int index = 0; index < kSprites; ++index) {
            if (index % 2 == 0) {
                toolkitSprites[index]->popup(nullptr, 1.25, kPopupScaleTime);
            } else {
                toolkitSprites[index]->shake(20);
            }
        }
    }

    void startTweens() {
        for (int index = 0; index < kSprites; ++index) {
            const std::shared_ptr<vovuvuzo::Sprite>& sprite = plainSprites[index];
            if (index % 2 == 0) {
                const auto rise = pooledStep(sprite, kPopupScaleTime * 0.08, vovuvuzo::Transitions::EASE_OUT);
                rise->scaleTo(1.25);
                const auto fall = pooledStep(sprite, kPopupScaleTime * 0.6, vovuvuzo::Transitions::EASE_OUT_BOUNCE);
                fall->scaleTo(1.0);
                rise->setNextTween(fall);
                engine.juggler()->add(rise);
            } else {
                const double x = sprite->x();
                const auto left = pooledStep(sprite, 0.1, vovuvuzo::Transitions::LINEAR);
                left->moveTo(x - 20, sprite->y());
                const auto right = pooledStep(sprite, 0.2, vovuvuzo::Transitions::LINEAR);
                right->moveTo(x + 20, sprite->y());
                const auto back = pooledStep(sprite, 0.2, vovuvuzo::Transitions::LINEAR);
                back->moveTo(x, sprite->y());
                left->setNextTween(right);
                right->setNextTween(back);
                engine.juggler()->add(left);
            }
        }
    }

    static std::shared_ptr<vovuvuzo::Tween> pooledStep(const std::shared_ptr<vovuvuzo::Sprite>& sprite, double time,
                                                       std::string_view transition) {
        auto step = vovuvuzo::Tween::fromPool(sprite, time, transition);
        step->setOnComplete([done = std::weak_ptr<vovuvuzo::Tween>(step)] {
            if (const auto tween = done.lock()) vovuvuzo::Tween::toPool(*tween);
        });
        return step;
    }

    // Microseconds per frame over one round; the round's allocations are added to `allocations`.
    double runRound(std::size_t& allocations) {
        const std::size_t before = testsupport::allocationCount();
        const Clock::time_point start = Clock::now();
        for (int frame = 0; frame < kRoundFrames; ++frame) engine.juggler()->advanceTime(kFrame);
        const double elapsed = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        allocations += testsupport::allocationCount() - before;
        return elapsed / kRoundFrames;
    }
};

void BM_YoltEffectsFrame(benchmark::State& state) {
    Scene scene;
    std::size_t ignored = 0;
    scene.startEffects();  // warms the juggler's list and the effects' first use
    scene.runRound(ignored);
    scene.startTweens();
    scene.runRound(ignored);
    for (auto _ : state) {
        std::vector<double> effectFrames;
        std::vector<double> tweenFrames;
        std::size_t effectAllocations = 0;
        for (int round = 0; round < kRounds; ++round) {
            scene.startEffects();
            effectFrames.push_back(scene.runRound(effectAllocations));
            scene.startTweens();
            tweenFrames.push_back(scene.runRound(ignored));
        }
        const double effects = benchsupport::median(effectFrames);
        const double tweens = benchsupport::median(tweenFrames);
        state.counters["yolt_effects_frame_us"] = effects;
        state.counters["tweens_frame_us"] = tweens;
        state.counters["yolt_effects_vs_tweens"] = effects / tweens;
        state.counters["yolt_effects_allocs_per_frame"] =
            static_cast<double>(effectAllocations) / static_cast<double>(kRounds * kRoundFrames);
    }
}
BENCHMARK(BM_YoltEffectsFrame)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
