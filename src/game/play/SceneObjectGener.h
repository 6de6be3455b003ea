#pragma once

#include <memory>
#include <vector>

#include "engine/display/Sprite.h"

namespace yolt {
class YoltImage;
}  // namespace yolt

namespace game {

class SceneObjectOption;

// A strip of scrolling scenery: copies of one image appear at the option's start x, move left
// every frame by a fraction of the obstacle speed and are recycled at its end x; the next copy is
// due once the interval has scrolled by. Copies are pooled, so a warm generator makes no images.
class SceneObjectGener : public vovuvuzo::Sprite {
public:
    SceneObjectGener();

    void setOption(std::shared_ptr<SceneObjectOption> option) { mOption = std::move(option); }
    const std::shared_ptr<SceneObjectOption>& option() const noexcept { return mOption; }

    // Pre-fills the option's pre-generation distance with copies and runs the generator; nothing
    // without an option.
    void start();
    // Freezes the copies where they are.
    void stop() noexcept { mIsRunning = false; }
    // Recycles every copy on screen; the generator keeps running or stays stopped.
    void clear();
    void updateFrame();

    bool isRunning() const noexcept { return mIsRunning; }
    // The distance the copies move left per frame.
    double speed() const;
    double genDistanceCount() const noexcept { return mGenDistanceCount; }
    const std::vector<std::shared_ptr<yolt::YoltImage>>& runningCopies() const noexcept { return mRunning; }
    const std::vector<std::shared_ptr<yolt::YoltImage>>& idleCopies() const noexcept { return mIdle; }

    std::string_view className() const noexcept override { return "SceneObjectGener"; }

private:
    yolt::YoltImage& genNewSceneObject();
    void kickYoltImage(const std::shared_ptr<yolt::YoltImage>& copy);

    std::shared_ptr<SceneObjectOption> mOption;
    bool mIsRunning = false;
    double mGenDistanceCount = 0.0;
    std::vector<std::shared_ptr<yolt::YoltImage>> mIdle;
    std::vector<std::shared_ptr<yolt::YoltImage>> mRunning;
    std::vector<std::shared_ptr<yolt::YoltImage>> mSetAside;
};

}  // namespace game
