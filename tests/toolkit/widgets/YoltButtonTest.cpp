/*
 * Tests YoltButton through a rig that puts one button on a real stage, sends touches through a
 * TouchProcessor and advances the engine's juggler by hand. `touch` delivers one touch phase and
 * runs the processor for one frame, while `advance` only moves the juggler's tweens, so each scale
 * check depends on how much juggler time passed since the last touch. Modes are compared by
 * address through `nameOf`, and every test builds its own rig so no state carries over between
 * cases.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/Juggler.h"
#include "engine/core/Vovuvuzo.h"
#include "engine/display/Image.h"
#include "engine/display/Stage.h"
#include "engine/events/Touch.h"
#include "engine/events/TouchEvent.h"
#include "engine/events/TouchPhase.h"
#include "engine/events/TouchProcessor.h"
#include "support/TestEngine.h"
#include "support/ToolkitAssets.h"
#include "toolkit/animation/An.h"
#include "toolkit/textures/TextureNaming.h"
#include "toolkit/widgets/YoltButton.h"

using yolt::YoltButton;
namespace TouchPhase = vovuvuzo::TouchPhase;

namespace {

// Exposes the mode for the tests.
class ProbedButton : public YoltButton {
public:
    using YoltButton::YoltButton;
    using YoltButton::rMode;
    using YoltButton::setRMode;
};

// A button with the 80 x 40 background "btn_bg" at (100, 100) and the 40 x 20 title "btn_title"
// on the stage, a touch processor, and the target of the latest touch seen on the stage.
struct ButtonRig {
    testsupport::TestEngine engine;
    testsupport::ToolkitAssets assets;
    std::shared_ptr<ProbedButton> button;
    // Built from `engine`, so it must stay declared after it: members are initialised in
    // declaration order.
    vovuvuzo::TouchProcessor processor{engine.engine().stage()};
    // Stays null until a touch reaches the stage's TOUCH listener, which then holds the first
    // touch's target.
    std::shared_ptr<vovuvuzo::DisplayObject> lastTarget;

    // With `withImages` false the button gets null background and title, which the hit test uses
    // to show an empty button takes no touches.
    explicit ButtonRig(bool withImages = true) {
        button = withImages ? std::make_shared<ProbedButton>(yolt::getImage("btn_bg"), yolt::getImage("btn_title"))
                            : std::make_shared<ProbedButton>(nullptr, nullptr);
        button->setX(100);
        button->setY(100);
        stage().addChild(button);
        // The listener captures `this`, so it writes into this rig's `lastTarget` for as long as
        // the stage keeps it.
        stage().addEventListener(vovuvuzo::TouchEvent::TOUCH, vovuvuzo::EventListener::of([this](vovuvuzo::Event& event) {
            const auto touches = dynamic_cast<vovuvuzo::TouchEvent&>(event).touches();
            // Only the first touch is recorded; a TOUCH event without touches leaves the previous
            // target.
            if (!touches.empty()) lastTarget = touches.front()->target();
        }));
    }
    // The destructor body runs before the members are destroyed, so the processor is disposed
    // while the engine and its stage still exist.
    ~ButtonRig() { processor.dispose(); }

    vovuvuzo::Stage& stage() { return *engine.engine().stage(); }
    // Always touch id 0, so a BEGAN, MOVED and ENDED sequence forms one touch; advancing one 60th
    // of a second makes the processor dispatch it before returning.
    void touch(std::string_view phase, double x, double y) {
        processor.enqueue(0, phase, x, y);
        processor.advanceTime(1.0 / 60);
    }
    void advance(double seconds) { engine.engine().juggler()->advanceTime(seconds); }
};

// Only the five static modes are recognised; any other address falls through to
// "SWITCH_ON_FROZEN".
const char* nameOf(const YoltButton::Mode& mode) {
    if (&mode == &YoltButton::BUTTON) return "BUTTON";
    if (&mode == &YoltButton::SWITCH_OFF) return "SWITCH_OFF";
    if (&mode == &YoltButton::SWITCH_ON) return "SWITCH_ON";
    if (&mode == &YoltButton::SWITCH_OFF_FROZEN) return "SWITCH_OFF_FROZEN";
    return "SWITCH_ON_FROZEN";
}

}  // namespace

// Each row gives the mode after a tap, after setSwitchOn and after setSwitchOff from that starting
// mode, and whether press and release animate the scale.
TEST(YoltButton, ModesStepOnTouchEndAndThroughTheSwitchOperations) {
    struct Case {
        const YoltButton::Mode* mode;
        const char* afterTouch;
        const char* afterSwitchOn;
        const char* afterSwitchOff;
        bool shrinksOnPress;
        bool springsOnRelease;
    };
    const Case cases[] = {
        {&YoltButton::BUTTON, "BUTTON", "BUTTON", "BUTTON", true, true},
        {&YoltButton::SWITCH_OFF, "SWITCH_ON", "SWITCH_ON", "SWITCH_OFF", true, false},
        {&YoltButton::SWITCH_ON, "SWITCH_OFF", "SWITCH_ON", "SWITCH_OFF", false, true},
        {&YoltButton::SWITCH_OFF_FROZEN, "SWITCH_OFF_FROZEN", "SWITCH_ON_FROZEN", "SWITCH_OFF_FROZEN", true, true},
        {&YoltButton::SWITCH_ON_FROZEN, "SWITCH_ON_FROZEN", "SWITCH_ON_FROZEN", "SWITCH_OFF_FROZEN", true, true},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(nameOf(*each.mode));
        ButtonRig rig;
        rig.button->setRMode(*each.mode);
        EXPECT_EQ(rig.button->isOn(), each.mode->isOn);
        // (110, 110) lies inside the 80 x 40 background placed at (100, 100).
        rig.touch(TouchPhase::BEGAN, 110, 110);
        rig.advance(0.1);
        // A tenth of a second finishes the press tween, so a shrinking mode reaches 0.8.
        EXPECT_DOUBLE_EQ(rig.button->scaleX(), each.shrinksOnPress ? 0.8 : 1.0);
        rig.touch(TouchPhase::ENDED, 110, 110);
        // A springing release jumps to 0.7 at once; otherwise the scale stays where the press left
        // it.
        EXPECT_DOUBLE_EQ(rig.button->scaleX(), each.springsOnRelease ? 0.7 : (each.shrinksOnPress ? 0.8 : 1.0));
        EXPECT_STREQ(nameOf(rig.button->rMode()), each.afterTouch);

        // The mode is reset before each switch operation, so each expectation starts from the
        // row's mode and not from the previous step's result.
        rig.button->setRMode(*each.mode);
        rig.button->setSwitchOn();
        EXPECT_STREQ(nameOf(rig.button->rMode()), each.afterSwitchOn);
        rig.button->setRMode(*each.mode);
        rig.button->setSwitchOff();
        EXPECT_STREQ(nameOf(rig.button->rMode()), each.afterSwitchOff);
        // Whatever came before, setSwitchMode lands on SWITCH_OFF and setSwitchFrozenMode on
        // SWITCH_OFF_FROZEN.
        rig.button->setSwitchMode();
        EXPECT_STREQ(nameOf(rig.button->rMode()), "SWITCH_OFF");
        rig.button->setSwitchFrozenMode();
        EXPECT_STREQ(nameOf(rig.button->rMode()), "SWITCH_OFF_FROZEN");
    }
}

TEST(YoltButton, PressShrinksToEightyPercentAndReleaseSpringsBackFromSeventy) {
    ButtonRig rig;
    rig.touch(TouchPhase::BEGAN, 110, 110);
    // The content spans -20..80 (the title is centred on the origin): the pivot moves to half
    // the width, and the button with it.
    EXPECT_DOUBLE_EQ(rig.button->pivotX(), 50.0);
    // 100 plus the new pivot of 50 gives 150, so the content stays where it was on screen.
    EXPECT_DOUBLE_EQ(rig.button->x(), 150.0);
    rig.advance(0.05);
    // Halfway through the 0.1 s press the scale is halfway from 1.0 to 0.8; the tolerance absorbs
    // rounding.
    EXPECT_NEAR(rig.button->scaleX(), 0.9, 1e-9);
    rig.advance(0.05);
    EXPECT_DOUBLE_EQ(rig.button->scaleY(), 0.8);

    // The touch moves off the button and ends outside it, at (300, 300).
    rig.touch(TouchPhase::MOVED, 300, 300);
    rig.touch(TouchPhase::ENDED, 300, 300);
    EXPECT_EQ(rig.lastTarget, rig.button) << "lifted elsewhere, the touch still belongs to the button";
    EXPECT_DOUBLE_EQ(rig.button->scaleX(), 0.7);
    // The spring from 0.7 takes longer than 0.2 s: it has passed 1.0 by then and settles by 0.4 s.
    rig.advance(0.2);
    EXPECT_GT(rig.button->scaleX(), 1.0) << "easeOutBack overshoots";
    rig.advance(0.2);
    EXPECT_DOUBLE_EQ(rig.button->scaleX(), 1.0);
}

TEST(YoltButton, TouchesOnTheTitleTargetTheButtonAndAButtonWithoutImagesIsNeverHit) {
    ButtonRig rig;
    EXPECT_DOUBLE_EQ(rig.button->title()->pivotX(), 20.0) << "the title is centred on the origin";
    // The title's pivot of 20 puts its left edge at 100 - 20 = 80 on the stage, so (95, 95) is
    // left of and above the background but on the title.
    rig.touch(TouchPhase::BEGAN, 95, 95);  // on the title only
    EXPECT_EQ(rig.lastTarget, rig.button);

    ButtonRig bare(false);
    // The bare button has no content at (100, 100), so the touch falls through to the stage.
    bare.touch(TouchPhase::BEGAN, 100, 100);
    EXPECT_EQ(bare.lastTarget.get(), &bare.stage());
}

TEST(YoltButton, ThePressFactorIsReadOnceAndImageSettersOnlyStore) {
    ButtonRig rig;
    rig.touch(TouchPhase::BEGAN, 110, 110);
    // The factor changes while the press is held.
    rig.button->setPressScaleFactor(0.5);
    rig.touch(TouchPhase::ENDED, 110, 110);
    // 0.4 s lets the release spring settle before the second press.
    rig.advance(0.4);
    rig.touch(TouchPhase::BEGAN, 110, 110);
    // The second press still shrinks to 0.8, not to the new 0.5.
    rig.advance(0.1);
    EXPECT_DOUBLE_EQ(rig.button->scaleX(), 0.8) << "the press controller keeps its factor";

    const auto other = yolt::getImage("narrow");
    const auto firstChild = rig.button->getChildAt(0);
    rig.button->setBg(other);
    rig.button->setTitle(nullptr);
    EXPECT_EQ(rig.button->bg(), other);
    // The child count and first child stay unchanged, so setBg and setTitle replace neither
    // display child.
    EXPECT_EQ(rig.button->numChildren(), 2);
    EXPECT_EQ(rig.button->getChildAt(0), firstChild);
}
