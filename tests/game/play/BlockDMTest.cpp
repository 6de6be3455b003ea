// Obstacles: layout of the blocks and icon, the collision shapes, the glide after an eaten
// power-up, and the icon's life across power-ups.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/display/DisplayObjectContainer.h"
#include "engine/display/Image.h"
#include "game/level/HitTestShape.h"
#include "game/play/BlockDM.h"
#include "game/play/PlayRunSupport.h"
#include "game/play/PlayVO.h"
#include "toolkit/textures/TextureNaming.h"

namespace {

using game::BlockDM;

class BlockDMTest : public playtest::LoadedGame {
protected:
    // A fresh obstacle for each test.
    std::shared_ptr<BlockDM> block = std::make_shared<BlockDM>();

    // The children's local positions: upper block, lower block, icon.
    std::vector<double> childYs() const {
        std::vector<double> ys;
        // Children are read in display order.
        for (int index = 0; index < block->numChildren(); ++index) ys.push_back(block->getChildAt(index)->y());
        return ys;
    }
};

TEST_F(BlockDMTest, UpdateDataPlacesTheBlocksAroundTheGapAndTheIconOnTop) {
    // The arguments are x 425, y 293, an 80 gap above and below, and an up power-up.
    block->updateData(425, 293, 80, 80, BlockDM::UP);
    EXPECT_EQ(block->x(), 425);
    EXPECT_EQ(block->y(), 293);
    ASSERT_EQ(block->numChildren(), 3);
    // The blocks sit 80 above and 80 below the centre, so the gap spans y - 80 to y + 80, with the
    // icon at the centre.
    EXPECT_EQ(childYs(), (std::vector<double>{-80, 80, 0}));
    const auto icon = block->getChildAt(2);
    EXPECT_EQ(icon, block->powerIcon());
    EXPECT_EQ(block->powerIcon()->texture(), yolt::getTexture("powerup_up"));
    EXPECT_EQ(icon->x(), 0);
    // The upper block ends where the gap begins, the lower one starts where it ends.
    EXPECT_DOUBLE_EQ(block->getChildAt(0)->pivotY(), block->getChildAt(0)->height());
    EXPECT_DOUBLE_EQ(block->getChildAt(1)->pivotY(), 0.0);
    // This checks the width from the loaded asset, not a value set by updateData.
    EXPECT_DOUBLE_EQ(block->width(), 60.0) << "the shipped block is 60 points wide";
}

TEST_F(BlockDMTest, HitShapesFollowTheObstacleAndItsExtents) {
    block->updateData(300, 200, 60, 60, BlockDM::NO);
    // Six shapes are expected, each at an absolute stage position.
    const auto& shapes = block->getHitObjects();
    ASSERT_EQ(shapes.size(), 6u);
    const std::vector<std::pair<double, double>> centres{{300, -58.875}, {300, -224.85}, {300, 105.65},
                                                         {300.5, 460.475}, {300, 294.5}, {300, 625}};
    for (std::size_t index = 0; index < shapes.size(); ++index) {
        // The x of each centre follows the obstacle's x of 300, which shows the shapes are placed
        // in stage coordinates.
        EXPECT_DOUBLE_EQ(shapes[index]->x, centres[index].first) << "shape " << index;
        EXPECT_DOUBLE_EQ(shapes[index]->y, centres[index].second) << "shape " << index;
    }
}

TEST_F(BlockDMTest, GlidesOneLaneInStepsOfTheBlockSpeed) {
    struct Case {
        const char* name;
        std::vector<int> eaten;
        int speed;
        std::vector<int> ys;  // siteY after each frame
    };
    // An eaten up or down glides one 70-point lane at the shared block speed. Examples: at speed
    // 5, 200 reaches 130 after 14 frames and then stays. At speed 100 it reaches 130 in one frame.
    // Two ups at speed 50 go 150, 100, 60: the last step shortens to the remaining 40.
    const std::vector<Case> cases{
        {"up", {BlockDM::UP}, 5, {195, 190, 185, 180, 175, 170, 165, 160, 155, 150, 145, 140, 135, 130, 130, 130}},
        {"down", {BlockDM::DOWN}, 5, {205, 210, 215, 220, 225, 230, 235, 240, 245, 250, 255, 260, 265, 270, 270}},
        {"up and down cancel", {BlockDM::UP, BlockDM::DOWN}, 5, {200, 200}},
        {"other codes", {BlockDM::NO, BlockDM::MAGNET, BlockDM::MOVE}, 5, {200, 200}},
        {"speed above the remainder", {BlockDM::UP}, 100, {130, 130}},
        {"two ups add up", {BlockDM::UP, BlockDM::UP}, 50, {150, 100, 60, 60}},
    };
    game::PlayVO& playVO = *game::PlayVO::getInstance();
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // The speed lives in the shared PlayVO, so it is restored to 5 after the loop.
        playVO.block_speed_y = each.speed;
        // Each case starts from a reset obstacle at y 200 with no power-up.
        block->reset();
        block->updateData(300, 200, 60, 60, BlockDM::NO);
        for (const int code : each.eaten) block->eatPowerup(code);
        std::vector<int> ys;
        for (std::size_t frame = 0; frame < each.ys.size(); ++frame) {
            block->updateFrame();
            ys.push_back(block->siteY());
        }
        EXPECT_EQ(ys, each.ys);
    }
    playVO.block_speed_y = 5;
}

TEST_F(BlockDMTest, NoPowerupHidesTheIconAndTheNextPowerupShowsAFreshOne) {
    block->updateData(300, 200, 60, 60, BlockDM::UP);
    const std::shared_ptr<vovuvuzo::Image> upIcon = block->powerIcon();
    // Setting no power-up takes the old icon off the display, leaving two children.
    block->setNoPowerup();
    EXPECT_EQ(block->powerup(), BlockDM::NO);
    EXPECT_EQ(upIcon->parent(), nullptr);
    EXPECT_EQ(block->numChildren(), 2);
    // Setting a power-up adds a new Image as the last child at (0, 0) instead of reusing the
    // removed one.
    block->setPowerup(BlockDM::DOWN);
    ASSERT_NE(block->powerIcon(), upIcon);
    EXPECT_EQ(block->powerIcon()->texture(), yolt::getTexture("powerup_down"));
    EXPECT_EQ(block->getChildAt(block->numChildren() - 1), block->powerIcon());
    EXPECT_EQ(block->powerIcon()->x(), 0);
    EXPECT_EQ(block->powerIcon()->y(), 0);
    EXPECT_EQ(block->numChildren(), 3);
}

TEST_F(BlockDMTest, AMovePowerupShowsTheSwitchedOffMagnetNotTheIconOfAnEarlierUse) {
    block->updateData(300, 200, 60, 60, BlockDM::UP);
    // A second updateData on the same obstacle switches the icon's texture to the move one, and
    // the icon stays a child of the block.
    block->updateData(300, 200, 60, 60, BlockDM::MOVE);
    EXPECT_EQ(block->powerIcon()->texture(), yolt::getTexture("powerup_gravity_off"));
    EXPECT_EQ(block->powerIcon()->parent(), block.get());
}

}  // namespace
