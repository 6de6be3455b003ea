#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace yolt {
class YoltImage;
}  // namespace yolt

namespace game {

// The configuration of one scenery generator: the image its copies show, where they appear and
// leave, how many may be on screen, how likely a due copy comes, how fast they move relative to
// the obstacles, and the scrolled distance between two copies.
class SceneObjectOption {
public:
    // Measures the image with a sample copy: copies appear at `startX` and are recycled at `endX`,
    // both corrected by the image's pivot and width; the interval is the image's width (1 for an
    // image without size).
    SceneObjectOption(std::string_view imgName, int yRange, int startX, int endX);

    void setupGen(int maxNum, double appearFactor, double speedFactor, double preGenDistance);
    void setupDistanceInterval(double distance);
    double fixSpeed(double speed) const noexcept { return speed_factor * speed; }

    std::string imgName;
    int yRange = 0;
    int startX = 0;
    int endX = 0;
    int max_num = 0;
    double appear_factor;
    double speed_factor;
    double preGenDistance;
    bool isDistanceInterval = true;
    double interval_distance = 1.0;
    std::shared_ptr<yolt::YoltImage> sample_cloud;
};

}  // namespace game
