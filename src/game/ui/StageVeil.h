#pragma once

#include <memory>

namespace vovuvuzo {
class Quad;
}  // namespace vovuvuzo

namespace game {

// A black quad over the whole stage rectangle at the given alpha: what dims the screens under an
// overlay panel and takes the touches meant for them.
std::shared_ptr<vovuvuzo::Quad> stageVeil(double alpha);

}  // namespace game
