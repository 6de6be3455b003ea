// The character: step sequences under held and tapped arrows, clamping to the band, reversal,
// magnet lanes, nothing before the first run, and one "tail" effect per position set.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/particles/PDParticleSystem.h"
#include "game/play/BallDM.h"
#include "game/play/PEManager.h"
#include "game/play/PlayRunSupport.h"

namespace {

using game::BallDM;

// Each test owns a fresh BallDM on top of the loaded game.
class BallDMTest : public playtest::LoadedGame {
protected:
    void SetUp() override {
        ball->reset();
        // Move mode is needed for the arrows to act. A ball that is only reset stays in stop mode,
        // as ArrowsDoNothingBeforeTheFirstRun shows.
        ball->setModeMove();
    }

    // Runs the frames, pressing up ('u'), down ('d') or nothing ('.') before each, and gives the
    // y after each frame.
    std::vector<double> play(const std::string& presses) {
        std::vector<double> ys;
        for (const char press : presses) {
            // A press applies before the frame it precedes, so the first y already includes that
            // press's first step.
            if (press == 'u') ball->moveUp();
            if (press == 'd') ball->moveDown();
            ball->updateFrame();
            ys.push_back(ball->siteY());
        }
        return ys;
    }

    std::shared_ptr<BallDM> ball = std::make_shared<BallDM>();
};

TEST_F(BallDMTest, ArrowsMoveInEasedStepSequences) {
    struct Case {
        const char* name;
        double startY;
        std::string presses;
        std::vector<double> ys;
    };
    // The step sequence is 9, 5, 2, 1 (17 in all), and each press restarts it at 9. Examples:
    // three presses give 9, 9, 9, then 5, 2, 1 after release. From 150, one step up to 141 is
    // clamped to 143. From 440, one step down to 449 is clamped to 443.
    const std::vector<Case> cases{
        {"held up, then released", 300, "uuu......", {291, 282, 273, 268, 266, 265, 265, 265, 265}},
        {"a tap moves 17 in all", 300, "d......", {309, 314, 316, 317, 317, 317, 317}},
        {"reversal turns at once", 300, "u.d..", {291, 286, 295, 300, 302}},
        {"a same-direction press restarts the sequence", 300, "u.u.", {291, 286, 277, 272}},
        {"clamped at the top", 150, "uu", {143, 143}},
        {"clamped at the bottom", 440, "dd", {443, 443}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        ball->setModeMove();
        // Each case sets its own start y on the shared ball, after move mode is entered again.
        ball->setSiteY(each.startY);
        EXPECT_EQ(play(each.presses), each.ys);
    }
}

TEST_F(BallDMTest, ResetPutsTheCharacterAtTheStartAndKeepsItsMode) {
    ball->setSiteY(200);
    ball->setModeMagnet();
    ball->reset();
    EXPECT_EQ(ball->x(), 100);
    EXPECT_EQ(ball->siteY(), 300);
    // reset moves the ball to (100, 300) but leaves magnet mode in place.
    EXPECT_EQ(ball->mode().label, "magnet");
}

TEST_F(BallDMTest, MagnetGlidesToTheTopOrBottomLaneAndRests) {
    ball->setModeMagnet();
    std::vector<double> ys = play("d");
    // In magnet mode the first down step is 10 rather than 9.
    EXPECT_EQ(ys, std::vector<double>{310});
    ys = play(std::string(12, '.'));
    EXPECT_EQ(ys.back(), 430);
    ys = play("..");
    // The ball rests at 433, which is 10 inside the bottom clamp of 443.
    EXPECT_EQ(ys, (std::vector<double>{433, 433}));
    EXPECT_EQ(ball->subState().label, "2_idle");
    play("d");
    // Only the sub-state changes: the ball is already on that lane, so y stays 433.
    EXPECT_EQ(ball->subState().label, "2_move") << "a press toward the lane it rests on";
    EXPECT_EQ(ball->siteY(), 433);
    ys = play("uuuuuuuuuuuuuuuuuuuuuuuuuuuuu");
    // 29 up presses carry the ball to the top lane at 153, which is 10 inside the top clamp of
    // 143.
    EXPECT_EQ(ys.back(), 153);
}

TEST_F(BallDMTest, ArrowsDoNothingBeforeTheFirstRun) {
    const auto fresh = std::make_shared<BallDM>();
    fresh->reset();
    fresh->moveUp();
    fresh->moveDown();
    // Without setModeMove the ball stays in stop mode, so neither press moves it.
    fresh->updateFrame();
    EXPECT_EQ(fresh->siteY(), 300);
    EXPECT_EQ(fresh->mode().label, "stop");
    EXPECT_EQ(fresh->subState().label, "2_idle");
}

TEST_F(BallDMTest, EveryPositionSetCastsOneTailBehindTheCharacter) {
    game::PEManager& effects = *game::PEManager::getInstance();
    ball->setSiteY(250);
    ASSERT_EQ(effects.numChildren(), 1) << "one shared tail system on the display";
    const auto tail = std::dynamic_pointer_cast<vovuvuzo::PDParticleSystem>(effects.getChildAt(0));
    ASSERT_TRUE(tail);
    // The emitter sits at (x - 25, y - 8): from (100, 250) it goes to (75, 242).
    EXPECT_EQ(tail->emitterX(), 75);
    EXPECT_EQ(tail->emitterY(), 242);
    // y 1000 is clamped to 443, so the emitter lands at 435. The same system is reused, not a new
    // one added.
    ball->setSiteY(1000);
    EXPECT_EQ(effects.numChildren(), 1);
    EXPECT_EQ(tail->emitterY(), 435) << "cast at the clamped position";
}

}  // namespace
