/*
 * Scrolls pooled copies of one image leftward. start pre-fills the screen, and updateFrame adds
 * the scrolled distance up to the option's interval. Once the interval is due, it may spawn a
 * copy, subject to a random draw and the max_num cap. Copies past endX are gathered in mSetAside
 * and recycled to mIdle only after the move loop, because recycling erases from mRunning.
 */
#include "game/play/SceneObjectGener.h"

#include <algorithm>
#include <cmath>

#include "game/play/PlayVO.h"
#include "game/play/SceneObjectOption.h"
#include "platform/util/NumberConversion.h"
#include "platform/util/RandomSource.h"
#include "toolkit/widgets/YoltImage.h"

namespace game {

namespace {
double drawScenery() { return platform::RandomSource::shared().next(platform::RandomSource::Stream::Scenery); }
}  // namespace

SceneObjectGener::SceneObjectGener() { clear(); }

void SceneObjectGener::start() {
    if (!mOption) return;
    double distance = mOption->preGenDistance;
    // With preGenDistance 250 and interval 100, copies are shifted back by 250, 150 and 50;
    // distance ends at -50, so the count starts at 50.
    while (distance > 0) {
        yolt::YoltImage& copy = genNewSceneObject();
        copy.setX(platform::toInt32(copy.x() - distance));
        distance -= platform::toInt32(mOption->interval_distance);
    }
    mGenDistanceCount = distance + mOption->interval_distance;
    mIsRunning = true;
}

void SceneObjectGener::clear() {
    while (!mRunning.empty()) kickYoltImage(mRunning.back());
    mGenDistanceCount = 0.0;
}

double SceneObjectGener::speed() const { return mOption->fixSpeed(PlayVO::getInstance()->blockSpeed_X()); }

void SceneObjectGener::updateFrame() {
    if (!mIsRunning) return;
    const double step = speed();
    const double distance = std::abs(step);
    // Below the threshold the frame's distance accumulates; a failed draw or a full screen leaves
    // the count unchanged, so the spawn is retried next frame.
    if (mGenDistanceCount < mOption->interval_distance - distance) {
        mGenDistanceCount += distance;
    } else if (drawScenery() <= mOption->appear_factor &&
               static_cast<int>(mRunning.size()) < mOption->max_num) {
        yolt::YoltImage& copy = genNewSceneObject();
        // A new copy is moved forward by the overshoot past the interval, keeping the spacing
        // even.
        copy.setX(copy.x() + mOption->interval_distance - mGenDistanceCount);
        mGenDistanceCount = distance;
    }
    for (const std::shared_ptr<yolt::YoltImage>& copy : mRunning) {
        copy->setX(copy->x() - step);
        // Recycling is deferred, since kickYoltImage erases from mRunning while this loop iterates
        // it.
        if (copy->x() <= mOption->endX) mSetAside.push_back(copy);
    }
    while (!mSetAside.empty()) {
        kickYoltImage(mSetAside.back());
        mSetAside.pop_back();
    }
}

yolt::YoltImage& SceneObjectGener::genNewSceneObject() {
    std::shared_ptr<yolt::YoltImage> copy;
    if (mIdle.empty()) {
        copy = std::make_shared<yolt::YoltImage>(mOption->imgName);
    } else {
        copy = std::move(mIdle.back());
        mIdle.pop_back();
    }
    mRunning.push_back(copy);
    copy->setY(platform::toInt32(drawScenery() * mOption->yRange));
    copy->setX(mOption->startX);
    addChild(copy);
    return *copy;
}

void SceneObjectGener::kickYoltImage(const std::shared_ptr<yolt::YoltImage>& copy) {
    // The local copy keeps the pointer alive, since the reference may name the very element being
    // erased.
    const std::shared_ptr<yolt::YoltImage> kept = copy;
    kept->close();
    mRunning.erase(std::find(mRunning.begin(), mRunning.end(), kept));
    mIdle.push_back(kept);
}

}  // namespace game
