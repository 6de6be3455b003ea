// Scenery generators: the pre-filled strip, recycling at the end x, a due copy waiting while the
// bound is reached, pooling, and starting without an option.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "game/play/PlayRunSupport.h"
#include "game/play/PlayVO.h"
#include "game/play/SceneObjectGener.h"
#include "game/play/SceneObjectOption.h"
#include "toolkit/widgets/YoltImage.h"

namespace {

using game::SceneObjectGener;
using game::SceneObjectOption;

// Each test gets a new generator. option builds the image's option and sets it up with a bound of
// maxNum copies, a speed factor and a pre-fill distance.
class SceneryTest : public playtest::LoadedGame {
protected:
    static std::shared_ptr<SceneObjectOption> option(const char* image, int maxNum, double speedFactor,
                                                     double preGen) {
        auto made = std::make_shared<SceneObjectOption>(image, 0, 375, 0);
        made->setupGen(maxNum, 1.0, speedFactor, preGen);
        return made;
    }

    std::shared_ptr<SceneObjectGener> gener = std::make_shared<SceneObjectGener>();
};

// A pre-fill of 375 places the first copy at startX - 375 and the following ones trunc(width)
// apart until one reaches startX. The interval defaults to the image width, and endX is
// trunc(-width), so a copy counts as gone once it lies wholly left of x 0.
TEST_F(SceneryTest, StartPreFillsTheDistanceWithCopiesSpacedByTheImageWidth) {
    const auto head = option("scene_blue_cloud", 99, -1.0, 375);
    const double width = head->sample_cloud->width();
    ASSERT_GT(width, 0);
    EXPECT_EQ(head->interval_distance, width);
    EXPECT_EQ(head->endX, std::trunc(0 - width));
    gener->setOption(head);
    gener->start();
    const auto& copies = gener->runningCopies();
    ASSERT_FALSE(copies.empty());
    EXPECT_EQ(copies.front()->x(), head->startX - 375);
    for (std::size_t index = 1; index < copies.size(); ++index) {
        EXPECT_EQ(copies[index]->x() - copies[index - 1]->x(), std::trunc(width)) << "copy " << index;
    }
    EXPECT_GE(copies.back()->x() + width, head->startX) << "the strip reaches the start x";
    EXPECT_TRUE(gener->isRunning());
}

// With no pre-fill, one frame brings a single copy. Putting it one step before endX makes the next
// step land exactly on endX. It must then be recycled that same frame into the idle pool.
TEST_F(SceneryTest, ACopyIsRecycledInTheFrameItReachesTheEndXExactly) {
    const auto strip = option("scene_blue_cloud", 99, -1.0, 0);
    gener->setOption(strip);
    gener->start();
    gener->updateFrame();
    ASSERT_EQ(gener->runningCopies().size(), 1u);
    const double speed = gener->speed();
    const double onTheEdge = strip->endX + speed;
    ASSERT_EQ(onTheEdge - speed, strip->endX) << "the fixture needs an exact step";
    gener->runningCopies()[0]->setX(onTheEdge);
    gener->updateFrame();
    EXPECT_TRUE(gener->runningCopies().empty() || gener->runningCopies()[0]->x() > strip->endX);
    EXPECT_EQ(gener->idleCopies().size(), 1u);
}

// With a bound of 1 copy and an interval of 10, the next copy falls due while the first is still
// running and has to wait. Once the first leaves, the pooled copy comes back on the very next
// frame. It is placed at startX + interval - scrolled so the spacing stays exact, then stepped,
// and the distance count restarts at one step.
TEST_F(SceneryTest, ADueCopyWaitsWhileTheBoundIsReachedThenComesOnTheNextFrame) {
    const auto little = option("scene_little_cloud", 1, -0.15, 0);
    little->setupDistanceInterval(10);
    gener->setOption(little);
    gener->start();
    gener->updateFrame();
    ASSERT_EQ(gener->runningCopies().size(), 1u);
    const std::shared_ptr<yolt::YoltImage> first = gener->runningCopies()[0];
    int frames = 0;
    // The 5000-frame cap keeps the loop finite if the copy never leaves; the assertion after it
    // then fails.
    while (!gener->runningCopies().empty() && frames < 5000) {
        gener->updateFrame();
        ++frames;
        ASSERT_LE(gener->runningCopies().size(), 1u);
    }
    ASSERT_TRUE(gener->runningCopies().empty()) << "the copy leaves the band";
    const double scrolled = gener->genDistanceCount();
    ASSERT_GE(scrolled, little->interval_distance - gener->speed()) << "the copy was due and waited";
    gener->updateFrame();
    ASSERT_EQ(gener->runningCopies().size(), 1u) << "the waiting copy comes at once";
    EXPECT_EQ(gener->runningCopies()[0], first) << "taken from the pool, not made anew";
    // Placed so that copies keep exactly the interval, then moved by this frame's step.
    EXPECT_DOUBLE_EQ(gener->runningCopies()[0]->x(),
                     little->startX + little->interval_distance - scrolled - gener->speed());
    EXPECT_DOUBLE_EQ(gener->genDistanceCount(), gener->speed());
}

// start does nothing without an option. stop freezes the copies, so a frame moves nothing. clear
// empties the running copies, the children and the distance count, but the generator keeps
// running.
TEST_F(SceneryTest, StopFreezesAndClearRecyclesWithoutStopping) {
    gener->start();
    EXPECT_FALSE(gener->isRunning()) << "nothing without an option";
    gener->setOption(option("scene_blue_cloud", 99, -1.0, 375));
    gener->start();
    const double before = gener->runningCopies()[0]->x();
    gener->stop();
    gener->updateFrame();
    EXPECT_EQ(gener->runningCopies()[0]->x(), before);
    gener->start();
    gener->clear();
    EXPECT_TRUE(gener->runningCopies().empty());
    EXPECT_EQ(gener->numChildren(), 0);
    EXPECT_TRUE(gener->isRunning());
    EXPECT_EQ(gener->genDistanceCount(), 0);
}

}  // namespace
