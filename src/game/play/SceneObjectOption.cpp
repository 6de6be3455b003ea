/*
 * Describes one scenery generator's image, placement and pace. The constructor measures a sample
 * copy of the image to derive startX, endX and the default interval. setupGen fills the spawn
 * settings, which stay NaN until it is called.
 */
#include "game/play/SceneObjectOption.h"

#include <limits>

#include "platform/util/NumberConversion.h"
#include "toolkit/widgets/YoltImage.h"

namespace game {

namespace {
// NaN makes every comparison false, so an unset appear_factor never lets a copy spawn.
constexpr double NOT_SET = std::numeric_limits<double>::quiet_NaN();
}  // namespace

SceneObjectOption::SceneObjectOption(std::string_view imgName, int yRange, int startX, int endX)
    : imgName(imgName),
      yRange(yRange),
      appear_factor(NOT_SET),
      speed_factor(NOT_SET),
      preGenDistance(NOT_SET),
      sample_cloud(std::make_shared<yolt::YoltImage>(imgName)) {
    const double width = sample_cloud->width();
    const double pivotX = sample_cloud->pivotX();
    this->startX = platform::toInt32(startX + pivotX);
    // With endX 0, width 120 and pivot 60, the recycle x is -60.
    this->endX = platform::toInt32(endX - width + pivotX);
    // A zero-sized image gets an interval of 1, keeping the spacing positive.
    interval_distance = (width == 0.0 || sample_cloud->height() == 0.0) ? 1.0 : width;
}

void SceneObjectOption::setupGen(int maxNum, double appearFactor, double speedFactor, double preGenDistance) {
    max_num = maxNum;
    appear_factor = appearFactor;
    speed_factor = speedFactor;
    this->preGenDistance = preGenDistance;
}

void SceneObjectOption::setupDistanceInterval(double distance) {
    isDistanceInterval = true;
    interval_distance = distance;
}

}  // namespace game
