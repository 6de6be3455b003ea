#pragma once

#include <memory>
#include <vector>

#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"

namespace diagnostics {

// The profiler's overlay: a black strip 120 pixels high across the stage with two axes, the
// frame-rate curve (green, its axis at (65, 45)) and the memory curve (blue, at (65, 90)), the
// extremes of each at the left and a line of current figures at the right. It takes no pointer.
// Curves show the newest sample at the left, rising up to 35 pixels over their axis; samples that
// are all equal lie on the axis.
class ProfilerContent : public platform::Sprite {
public:
    static constexpr double HEIGHT = 120;
    static constexpr double CURVE_HEIGHT = 35;

    ProfilerContent();

    // Redraws the strip for the stage's width and realigns the figures.
    void resize();
    // Shows the figures (the extremes only once a second has run) and redraws the curves.
    void update(double runningTime, double minFps, double maxFps, double minMem, double maxMem, double currentFps,
                double currentMem, double averageFps, const std::vector<double>& fpsList,
                const std::vector<double>& memList, int history);

    const std::shared_ptr<platform::Shape>& box() const noexcept { return mBox; }
    const std::shared_ptr<platform::TextField>& infoTxtBx() const noexcept { return mInfoTxtBx; }
    const std::shared_ptr<platform::TextField>& minFpsTxtBx() const noexcept { return mMinFpsTxtBx; }
    const std::shared_ptr<platform::TextField>& maxFpsTxtBx() const noexcept { return mMaxFpsTxtBx; }
    const std::shared_ptr<platform::TextField>& minMemTxtBx() const noexcept { return mMinMemTxtBx; }
    const std::shared_ptr<platform::TextField>& maxMemTxtBx() const noexcept { return mMaxMemTxtBx; }
    const std::shared_ptr<platform::Shape>& fps() const noexcept { return mFps; }
    const std::shared_ptr<platform::Shape>& mb() const noexcept { return mMb; }

private:
    void added();
    void removed();
    double stageWidth() const;
    void alignInfo();
    void drawCurve(platform::Shape& curve, std::uint32_t colour, const std::vector<double>& samples, double minimum,
                   double maximum, int history);

    std::shared_ptr<platform::Shape> mBox;
    std::shared_ptr<platform::TextField> mInfoTxtBx;
    std::shared_ptr<platform::TextField> mMinFpsTxtBx;
    std::shared_ptr<platform::TextField> mMaxFpsTxtBx;
    std::shared_ptr<platform::TextField> mMinMemTxtBx;
    std::shared_ptr<platform::TextField> mMaxMemTxtBx;
    std::shared_ptr<platform::Shape> mFps;
    std::shared_ptr<platform::Shape> mMb;
};

}  // namespace diagnostics
