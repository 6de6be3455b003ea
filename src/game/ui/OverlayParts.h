#pragma once

#include <memory>
#include <string_view>

namespace vovuvuzo {
class Image;
class Quad;
}  // namespace vovuvuzo

namespace game {

// How much the waiting, pause and leaderboard panels dim the screens under them.
constexpr double OVERLAY_DIMMING = 0.7;

// A black quad over the whole stage rectangle at the given alpha: what dims the screens under an
// overlay panel and takes the touches meant for them.
std::shared_ptr<vovuvuzo::Quad> stageVeil(double alpha);

// The picture of the logical name, its centre on the stage rectangle's middle line at height y.
std::shared_ptr<vovuvuzo::Image> pictureCentredAt(std::string_view name, double y);

}  // namespace game
