/*
 * Tests the two toolkit widgets. The text field wrapper holds one TextField sized to its box,
 * forwards the text, leading and alignments, and rejects unknown alignment names with
 * ArgumentError. It is not touchable, so touches on it reach whatever lies below. The cover is a
 * small translucent black quad that takes the position and size it is given, and close detaches it
 * from its parent.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/events/Touch.h"
#include "engine/events/TouchEvent.h"
#include "engine/events/TouchPhase.h"
#include "engine/events/TouchProcessor.h"
#include "engine/text/TextField.h"
#include "platform/util/Error.h"
#include "support/DisplayTestSupport.h"
#include "support/ErrorMessage.h"
#include "support/TestEngine.h"
#include "toolkit/widgets/YoltCover.h"
#include "toolkit/widgets/YoltTextfield.h"

using yolt::YoltCover;
using yolt::YoltTextfield;

TEST(YoltTextfield, PassesItsPropertiesToTheTextFieldAndRefusesUnknownAlignments) {
    testsupport::TestEngine engine;
    // The TextField takes the 120 x 30 size as its bounds, and the font name, font size and colour
    // as given.
    YoltTextfield field(120, 30, "start", "Verdana", 14, 0x336699, false);
    ASSERT_EQ(field.numChildren(), 1);
    const auto& tf = field.tf();
    EXPECT_EQ(field.getChildAt(0), tf);
    EXPECT_EQ(tf->bounds(), platform::Rectangle(0, 0, 120, 30));
    EXPECT_EQ(tf->fontName(), "Verdana");
    EXPECT_EQ(tf->fontSize(), 14);
    EXPECT_EQ(tf->color(), 0x336699u);

    field.setText("score");
    field.setLeading(3);
    field.setHAlign("right");
    field.setVAlign("bottom");
    EXPECT_EQ(tf->text(), "score");
    EXPECT_EQ(tf->leading(), 3);
    EXPECT_EQ(tf->hAlign(), "right");
    // The vertical alignment is read back from the wrapper, not from the TextField.
    EXPECT_EQ(field.vAlign(), "bottom");
    // The message names the refused value; "middle" is not valid for either axis.
    EXPECT_EQ(testsupport::messageOf<platform::ArgumentError>([&] { field.setHAlign("middle"); }),
              "Invalid horizontal align: middle");
    EXPECT_EQ(testsupport::messageOf<platform::ArgumentError>([&] { field.setVAlign("middle"); }),
              "Invalid vertical align: middle");
}

TEST(YoltTextfield, TouchesOnTheTextReachWhatLiesBelow) {
    displaytest::CurrentEngine current;
    auto below = displaytest::leaf("below", {0, 0, 200, 200});
    // The field covers (0, 0, 200, 50) above the leaf, so the touch at (10, 10) falls on both.
    auto field = std::make_shared<YoltTextfield>(200, 50, "text", "Verdana", 12, 0, false);
    current.stage().addChild(below);
    current.stage().addChild(field);
    EXPECT_FALSE(field->touchable());

    std::shared_ptr<vovuvuzo::DisplayObject> target;
    // The stage listener receives the touch as it bubbles up and keeps the target of its first
    // touch.
    current.stage().addEventListener(vovuvuzo::TouchEvent::TOUCH,
                                     vovuvuzo::EventListener::of([&target](vovuvuzo::Event& event) {
                                         target = dynamic_cast<vovuvuzo::TouchEvent&>(event).touches().front()->target();
                                     }));
    vovuvuzo::TouchProcessor processor(current.engine().stage());
    processor.enqueue(0, vovuvuzo::TouchPhase::BEGAN, 10, 10);
    processor.advanceTime(0.016);
    // The hit test skips the untouchable field and picks the leaf beneath it.
    EXPECT_EQ(target, below);
    // Disposed while the current engine and its stage still exist.
    processor.dispose();
}

TEST(YoltCover, IsASmallTranslucentBlackQuadThatTakesTheRectangleItIsGiven) {
    auto parent = displaytest::sprite("parent");
    auto cover = std::make_shared<YoltCover>();
    EXPECT_EQ(cover->bounds(), platform::Rectangle(0, 0, 8, 8));
    EXPECT_EQ(cover->color(), 0x000000u);
    EXPECT_DOUBLE_EQ(cover->alpha(), 0.2);

    cover->setX(10);
    cover->setY(20);
    // The size setters stretch the quad from its initial 8 x 8 to 100 x 40.
    cover->setWidth(100);
    cover->setHeight(40);
    EXPECT_EQ(cover->bounds(), platform::Rectangle(10, 20, 100, 40));

    parent->addChild(cover);
    // close removes the cover from its parent, leaving the parent with no children.
    cover->close();
    EXPECT_EQ(cover->parent(), nullptr);
    EXPECT_EQ(parent->numChildren(), 0);
}
