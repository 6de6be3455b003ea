#pragma once

#include <array>
#include <functional>
#include <memory>

#include "platform/util/LifetimeTracked.h"

namespace vovuvuzo {
class Stage;
}  // namespace vovuvuzo

namespace yolt {

// Counts an integer towards a target by one step per frame of the engine stage: fast while the
// target is far and slower near it, reporting every new value and the arrival. A rising count
// moves by at most 1, 2 (distance above 50) or 4 (above 200) per frame; a falling one by 1.
class NumberController : public platform::LifetimeTracked {
public:
    // Raise platform::TypeError for an empty callback: the report of each change is required.
    NumberController(std::shared_ptr<vovuvuzo::Stage> stage, std::function<void(int current)> onNumChange);
    NumberController(std::shared_ptr<vovuvuzo::Stage> stage, std::function<void()> onNumChange);
    NumberController(const NumberController&) = delete;
    NumberController& operator=(const NumberController&) = delete;
    ~NumberController();

    // Sets the current number and reports it.
    void setTo(int value);
    // Starts counting towards the target; the current number already there calls onEnd at once.
    // While counting, the count is aimed at the new target from where it is.
    void moveTo(int target);
    int currentNum() const noexcept { return mCurrentNum; }
    // Stores without reporting.
    void setCurrentNum(int value) noexcept { mCurrentNum = value; }

    // Called when the count has arrived, one frame after the last change.
    std::function<void()> onEnd;

    static constexpr std::array<double, 4> speedLevels{0.1, 0.3, 0.5, 1.0};
    static constexpr std::array<double, 4> speedValues{0.005, 0.01, 0.02, 0.04};
    double speedFactor = 1.0;
    int minChangeNum = 1;
    int maxChangeNum = 99999;

private:
    void onUpdate();
    void stopListening();

    std::weak_ptr<vovuvuzo::Stage> mStage;
    std::function<void(int)> mOnNumChange;
    int mCurrentNum = 0;
    int mTargetNum = 0;
    int mRanger = 0;
};

}  // namespace yolt
