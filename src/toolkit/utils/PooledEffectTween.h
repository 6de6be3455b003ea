#pragma once

#include <functional>
#include <memory>
#include <string_view>

namespace vovuvuzo {
class NumberProperties;
class Tween;
}  // namespace vovuvuzo

namespace yolt {

// A tween of the engine's tween pool over the target, which calls `onComplete` (when given) as it
// completes and then goes back to the pool, so that effects started again and again run without
// allocating once the pool is warm. When `onComplete` throws, the tween is not given back. Whoever
// keeps a handle to the tween must let go of it by the time it completes, and a step of a chain
// must complete only after the step whose next tween it is.
std::shared_ptr<vovuvuzo::Tween> pooledEffectTween(std::shared_ptr<vovuvuzo::NumberProperties> target, double time,
                                                   std::string_view transition,
                                                   std::function<void()> onComplete = nullptr);

}  // namespace yolt
