// The particle effects player: shared systems per effect name, completion, emitter areas, own
// systems, lines of casts, stopping, and missing effects and effects that cannot be made.
#include <gtest/gtest.h>

#include <memory>

#include "engine/particles/PDParticleSystem.h"
#include "game/play/GameView.h"
#include "game/play/PEManager.h"
#include "game/play/PlayRunSupport.h"
#include "support/TraceCapture.h"

namespace {

using game::PEManager;
using vovuvuzo::PDParticleSystem;

// Each test gets a fresh PEManager from the singleton and hangs it under the view of the run that
// the whole suite shares. TearDown takes it off again, so the next test's view does not also hold
// this test's player.
class PEManagerTest : public playtest::LoadedGame {
protected:
    void SetUp() override {
        // resetInstance runs before getInstance, so this test's checks on children and stored
        // systems start from a new instance and not from one that earlier casts filled.
        PEManager::resetInstance();
        effects = PEManager::getInstance();
        run->view()->addChild(effects);
    }

    void TearDown() override { effects->removeFromParent(); }

    // Returns an empty pointer when the child at that index is not a PDParticleSystem, because
    // dynamic_pointer_cast yields null on a failed cast.
    std::shared_ptr<PDParticleSystem> child(int index) const {
        return std::dynamic_pointer_cast<PDParticleSystem>(effects->getChildAt(index));
    }

    // Runs frames until the player shows nothing (at most 10 s).
    bool runUntilEmpty() const {
        // Each advance(1) steps the shared run by one frame. The loop stops early as soon as the
        // player has no children, and the result is true only when it ended empty.
        for (int frame = 0; frame < 600 && effects->numChildren() > 0; ++frame) run->advance(1);
        return effects->numChildren() == 0;
    }

    std::shared_ptr<PEManager> effects;
};

// Both casts of "tail" land on one child, moved to the last cast's point (30, 40). After it
// completes, its COMPLETE listener is gone, so reusing it cannot pile up listeners, and the third
// cast hands back the very same object, emitting again.
TEST_F(PEManagerTest, CastsOfOneNameShareOneSystemThatIsReusedAfterItCompletes) {
    effects->castDot("tail", 10, 20, 0.1);
    effects->castDot("tail", 30, 40, 0.1);
    ASSERT_EQ(effects->numChildren(), 1);
    const std::shared_ptr<PDParticleSystem> tail = child(0);
    EXPECT_EQ(tail->emitterX(), 30);
    EXPECT_EQ(tail->emitterY(), 40);
    // The message prints the particle count, the emitting flag and the frame, to show why a cast
    // never left the display.
    ASSERT_TRUE(runUntilEmpty()) << "the cast completes and leaves the display " << tail->numParticles() << " " << tail->isEmitting() << " " << run->frame();
    EXPECT_FALSE(tail->hasEventListener(vovuvuzo::Event::COMPLETE));
    effects->castDot("tail", 50, 60, 0.1);
    ASSERT_EQ(effects->numChildren(), 1);
    EXPECT_EQ(child(0), tail);
    EXPECT_TRUE(tail->isEmitting());
}

// With an emitter area of 40 × 40, the x variance becomes 20 (half of 40) and the y variance 40
// (all of it). Other tests pass -1, -1 for no area.
TEST_F(PEManagerTest, AnEmitterAreaGivesHalfTheWidthAndTheWholeHeightAsVariances) {
    const auto system = effects->castDotExtended("hit", 0, 0, 0.2, false, 40, 40);
    ASSERT_TRUE(system);
    EXPECT_EQ(system->emitterXVariance(), 20);
    EXPECT_EQ(system->emitterYVariance(), 40);
}

// With true and a name, the call makes a system of the test's own, which is gone once it is done.
// With false it gets the stored shared system, which the later castDot("hit") gets back and
// restarts.
TEST_F(PEManagerTest, OwnSystemsAreDisposedWhenDoneWhileSharedOnesStayForTheNextCast) {
    const auto own = effects->castDotExtended("hit", 0, 0, 0.1, true, -1, -1, "mine");
    const auto shared = effects->castDotExtended("hit", 0, 0, 0.1, false, -1, -1);
    ASSERT_TRUE(own && shared);
    EXPECT_NE(own, shared);
    EXPECT_EQ(effects->numChildren(), 2);
    ASSERT_TRUE(runUntilEmpty());
    effects->castDot("hit", 5, 5, 0.1);
    ASSERT_EQ(effects->numChildren(), 1);
    EXPECT_EQ(child(0), shared) << "the shared system is still stored and handed out again";
    EXPECT_TRUE(shared->isEmitting());
}

// In castline's arguments the name is followed by a count, then the start and end points. A count
// of 0 shows nothing even after two frames. With a count of 4 from (0, 0) to (100, 200), one point
// is cast per frame at a quarter step: (0,0), (25,50), (50,100), (75,150). The end point itself is
// never cast, and the ENTER_FRAME listener is removed once the line is done.
TEST_F(PEManagerTest, ALineCastsOncePerFrameAlongTheLineAndACountOfZeroCastsNothing) {
    effects->castline("tail", 0, 0, 0, 100, 0, -1, -1);
    run->advance(2);
    EXPECT_EQ(effects->numChildren(), 0);
    effects->castline("tail", 4, 0, 0, 100, 200, -1, -1);
    std::vector<std::pair<double, double>> points;
    for (int frame = 0; frame < 6; ++frame) {
        run->advance(1);
        // Only frames that show exactly the one shared "tail" system are recorded, read from its
        // current emitter point.
        if (effects->numChildren() == 1) points.emplace_back(child(0)->emitterX(), child(0)->emitterY());
    }
    ASSERT_GE(points.size(), 4u);
    EXPECT_EQ(std::vector(points.begin(), points.begin() + 4),
              (std::vector<std::pair<double, double>>{{0, 0}, {25, 50}, {50, 100}, {75, 150}}));
    EXPECT_FALSE(effects->hasEventListener(vovuvuzo::Event::ENTER_FRAME));
}

// A named own system with a 5 s duration is still emitting when stopped. Stopping a name that was
// never registered leaves it running.
TEST_F(PEManagerTest, StoppingARegisteredSystemEndsItsEmissionAndAnUnknownNameDoesNothing) {
    const auto system = effects->castDotExtended("hit", 0, 0, 5.0, true, -1, -1, "long");
    effects->stopParticleSystem("unknown");
    EXPECT_TRUE(system->isEmitting());
    effects->stopParticleSystem("long");
    EXPECT_FALSE(system->isEmitting());
}

// A missing effect is traced on every cast: one "[!]" line naming the "pe_"-prefixed asset for
// castDot and another for castDotExtended. castDotExtended returns nullptr, and nothing is added.
TEST_F(PEManagerTest, AMissingEffectIsTracedAndTheCastSkipped) {
    const testsupport::TraceCapture traces;
    effects->castDot("no_such_effect", 0, 0, 0.1);
    EXPECT_EQ(effects->castDotExtended("no_such_effect", 0, 0, 0.1, true, 40, 40), nullptr);
    EXPECT_EQ(effects->numChildren(), 0);
    ASSERT_EQ(traces.lines().size(), 2u);
    EXPECT_NE(traces.lines()[0].find("[!]"), std::string::npos) << traces.lines()[0];
    EXPECT_NE(traces.lines()[0].find("pe_no_such_effect"), std::string::npos) << traces.lines()[0];
}

// The helper copies the "hit" configuration under a new name with blend code 7. Three casts give a
// single trace line, so the failure to build is remembered and later casts are skipped quietly,
// unlike the missing-effect case.
TEST_F(PEManagerTest, AnEffectThatCannotBeMadeIsTracedOnceAndEveryCastSkipped) {
    playtest::addEffectWithUnsupportedBlend("unsupported_blend", "hit");
    const testsupport::TraceCapture traces;
    effects->castDot("unsupported_blend", 0, 0, 0.1);
    effects->castDot("unsupported_blend", 0, 0, 0.1);
    EXPECT_EQ(effects->castDotExtended("unsupported_blend", 0, 0, 0.1, true, 40, 40), nullptr);
    EXPECT_EQ(effects->numChildren(), 0);
    ASSERT_EQ(traces.lines().size(), 1u);
    EXPECT_NE(traces.lines()[0].find("[!]"), std::string::npos) << traces.lines()[0];
    EXPECT_NE(traces.lines()[0].find("pe_unsupported_blend"), std::string::npos) << traces.lines()[0];
    EXPECT_NE(traces.lines()[0].find("unsupported blending function: 7"), std::string::npos) << traces.lines()[0];
}

// invertX is static and changes the system in place, flipping the sign of speed, speed variance
// and gravityY.
TEST_F(PEManagerTest, InvertXNegatesSpeedAndGravity) {
    const auto system = effects->castDotExtended("hit", 0, 0, 0.1, true, -1, -1);
    const double speed = system->speed();
    const double variance = system->speedVariance();
    const double gravity = system->gravityY();
    PEManager::invertX(*system);
    EXPECT_EQ(system->speed(), -speed);
    EXPECT_EQ(system->speedVariance(), -variance);
    EXPECT_EQ(system->gravityY(), -gravity);
}

}  // namespace
