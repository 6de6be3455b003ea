/*
 * Tests of ZembAnimation, the registry that hands out An controllers for sprites. Each operation
 * traces the sprite's name and returns a new controller whose origin is where the sprite is. A new
 * operation finishes the controller started before, running its completion and with it the hide
 * callback. The last test checks that the registry keeps no sprite alive once its tween ends.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/animation/Juggler.h"
#include "support/DisplayTestSupport.h"
#include "support/TraceCapture.h"
#include "toolkit/animation/An.h"
#include "toolkit/animation/ZembAnimation.h"
#include "toolkit/display/YoltSprite.h"

using displaytest::Log;
using yolt::An;
using yolt::YoltSprite;
using yolt::ZembAnimation;

namespace {

// The name appears in every trace, and 5, 6 is the start that the change trace and the
// controller's origin report.
struct ZembRig {
    displaytest::CurrentEngine current;
    std::shared_ptr<ZembAnimation> registry = std::make_shared<ZembAnimation>();
    std::shared_ptr<YoltSprite> sprite = std::make_shared<YoltSprite>();

    ZembRig() {
        sprite->setName("hero");
        sprite->setX(5);
        sprite->setY(6);
        current.stage().addChild(sprite);
    }
    void advance(double seconds) { current.engine().juggler()->advanceTime(seconds); }
};

}  // namespace

TEST(ZembAnimation, EachOperationTracesAndReturnsAControllerAtTheCurrentPosition) {
    ZembRig rig;
    testsupport::TraceCapture traces;
    const auto shown = rig.registry->show(rig.sprite, {}, 0, 0);
    rig.registry->hide(rig.sprite, {}, 0, 0);
    const auto changed = rig.registry->change(rig.sprite, 40, 50, {});
    EXPECT_EQ(traces.lines(), (std::vector<std::string>{"[ZembAnimation] hero show()", "[ZembAnimation] hero hide()",
                                                        "[ZembAnimation] hero change: 5 6 to 40 50"}));
    ASSERT_NE(changed, nullptr);
    EXPECT_NE(changed, shown);
    EXPECT_EQ(changed->sprite(), rig.sprite);
    // A null selector keeps the controller at its origin, so the sprite stays at 5 even after a
    // change to 40, 50 was asked.
    changed->changePosi(nullptr);
    rig.advance(0.2);
    EXPECT_DOUBLE_EQ(rig.sprite->x(), 5.0) << "the controller's origin is where the sprite was";
}

TEST(ZembAnimation, ANewOperationFinishesThePreviousControllerWhoseCompletionCallsTheHideCallback) {
    ZembRig rig;
    Log log;
    const auto hiding = rig.registry->hide(rig.sprite, {}, 0, 0, [&log] { log.push_back("hidden"); });
    // Starts a tween on the hiding controller so the show below has something to finish; finishing
    // it puts x at 100 and runs the hide callback.
    hiding->changeTo(100, 6);
    rig.advance(0.1);
    rig.registry->show(rig.sprite, {}, 0, 0);
    EXPECT_EQ(log, (Log{"hidden"}));
    EXPECT_DOUBLE_EQ(rig.sprite->x(), 100.0);
}

TEST(ZembAnimation, SpriteShowAndHideGoHomeAndHandTheSpriteToTheRegistry) {
    ZembRig rig;
    rig.sprite->setZembX(20);
    rig.sprite->setZembY(30);
    testsupport::TraceCapture traces;
    rig.sprite->hide(rig.registry, {}, 0, 0);
    // The sprite's hide sends it straight home to 20, 30 before handing it to the registry.
    EXPECT_DOUBLE_EQ(rig.sprite->x(), 20.0);
    EXPECT_DOUBLE_EQ(rig.sprite->y(), 30.0);
    EXPECT_EQ(rig.sprite->parent(), &rig.current.stage()) << "the registry's controller is not started";
    rig.sprite->setX(0);
    rig.sprite->show(rig.registry, {}, 0, 0);
    rig.sprite->change(rig.registry, {});
    // The change goes from home to home, as the sprite was sent back to 20, 30 by hide and show.
    EXPECT_EQ(traces.lines(), (std::vector<std::string>{"[ZembAnimation] hero hide()", "[ZembAnimation] hero show()",
                                                        "[ZembAnimation] hero change: 20 30 to 20 30"}));
}

TEST(ZembAnimation, TheRegistryKeepsNoObjectAlive) {
    ZembRig rig;
    testsupport::TraceCapture traces;
    auto other = std::make_shared<YoltSprite>();
    const std::weak_ptr<YoltSprite> watched = other;
    // The tween holds the sprite only while it runs; after 0.3 s, with the last outside owner
    // gone, the sprite is released.
    rig.registry->show(other, {}, 0, 0)->changeTo(1, 1);
    other.reset();
    rig.advance(0.3);
    EXPECT_TRUE(watched.expired());
}
