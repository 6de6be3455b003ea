/*
 * Takes a tween from the engine's pool and gives it a completion callback that runs the caller's
 * callback first and then returns the tween to the pool.
 */
#include "toolkit/utils/PooledEffectTween.h"

#include <utility>

#include "engine/animation/Tween.h"

namespace yolt {

std::shared_ptr<vovuvuzo::Tween> pooledEffectTween(std::shared_ptr<vovuvuzo::NumberProperties> target, double time,
                                                   std::string_view transition,
                                                   std::function<void()> onComplete) {
    auto tween = vovuvuzo::Tween::fromPool(std::move(target), time, transition);
    // The tween is captured weakly so that the callback stored in it does not keep its own tween
    // alive.
    tween->setOnComplete([step = std::weak_ptr<vovuvuzo::Tween>(tween), onComplete = std::move(onComplete)] {
        if (onComplete) onComplete();
        if (const auto completed = step.lock()) vovuvuzo::Tween::toPool(*completed);
    });
    return tween;
}

}  // namespace yolt
