/*
 * Checks the display-list rules: a child has one parent and moves when added again; cycles, nulls
 * and bad indexes raise numbered errors; parent and stage links follow the tree; sizes come from
 * the drawn bounds times the scale; and a shared revision counter moves only on real changes. The
 * TextField tests cover its default format, auto sizing with and without word wrap, and the
 * clamping of scrollV.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/display/Bitmap.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"
#include "platform/display/TextFieldAutoSize.h"
#include "platform/display/TextFormat.h"
#include "platform/media/BitmapData.h"
#include "platform/stage/HeadlessStage.h"
#include "platform/util/Error.h"

namespace {

using platform::DisplayObject;
using platform::Shape;
using platform::Sprite;
using platform::TextField;

// Passes only if the call throws ErrorType with this id; a normal return records a failure, and an
// exception of any other type is not caught here.
template <class ErrorType>
void expectError(int id, const std::function<void()>& call) {
    try {
        call();
        ADD_FAILURE() << "error " << id << " expected";
    } catch (const ErrorType& error) {
        EXPECT_EQ(error.errorID(), id) << error.what();
    }
}

TEST(DisplayListTest, ChildrenMoveBetweenParentsAndCyclesAreRefused) {
    auto a = std::make_shared<Sprite>();
    auto b = std::make_shared<Sprite>();
    auto leaf = std::make_shared<Shape>();
    a->addChild(leaf);
    // leaf already belongs to a, so this detaches it there first.
    b->addChild(leaf);
    EXPECT_EQ(a->numChildren(), 0) << "adding a child to another parent moves it";
    EXPECT_EQ(leaf->parent(), b.get());

    auto second = std::make_shared<Shape>();
    // Inserted at index 0 below leaf; adding it again lifts it to the end without making a
    // duplicate, so the count stays 2.
    b->addChildAt(second, 0);
    b->addChild(second);
    EXPECT_EQ(b->getChildIndex(second.get()), 1) << "adding a present child moves it to the top";
    EXPECT_EQ(b->numChildren(), 2);

    // Now a holds b, which holds leaf and second, so adding a beneath b would close a loop (2150),
    // while adding a to itself has its own id (2024).
    a->addChild(b);
    expectError<platform::ArgumentError>(2024, [&] { a->addChild(a); });
    expectError<platform::ArgumentError>(2150, [&] { b->addChild(a); });
    expectError<platform::ArgumentError>(2007, [&] { a->addChild(nullptr); });
    // leaf is a grandchild of a, not a direct child, so removing it from a fails with 2025 even
    // though a contains it.
    expectError<platform::ArgumentError>(2025, [&] { a->removeChild(leaf.get()); });
    // a has one child, so index 1 is past the end; b has two, so inserting at 3 is out of range as
    // well.
    expectError<platform::RangeError>(2006, [&] { a->getChildAt(1); });
    expectError<platform::RangeError>(2006, [&] { b->addChildAt(std::make_shared<Shape>(), 3); });

    EXPECT_TRUE(a->contains(leaf.get()));
    b->removeChild(leaf.get());
    EXPECT_EQ(leaf->parent(), nullptr);
    EXPECT_FALSE(a->contains(leaf.get()));
}

TEST(DisplayListTest, ADestroyedParentLeavesItsChildrenWithoutParent) {
    auto child = std::make_shared<Shape>();
    {
        auto parent = std::make_shared<Sprite>();
        parent->addChild(child);
    }
    EXPECT_EQ(child->parent(), nullptr);
}

TEST(DisplayListTest, ObjectsKnowTheStageTheyAreOn) {
    auto stage = std::make_shared<platform::HeadlessStage>();
    auto holder = std::make_shared<Sprite>();
    auto leaf = std::make_shared<Shape>();
    holder->addChild(leaf);
    // stage() is found through the ancestors: null until holder joins the stage, the stage itself
    // afterwards, and the stage reports itself.
    EXPECT_EQ(leaf->stage(), nullptr);
    stage->addChild(holder);
    EXPECT_EQ(leaf->stage(), stage.get());
    EXPECT_EQ(stage->stage(), stage.get());
}

TEST(DisplayListTest, SizesComeFromTheContentAndTheScale) {
    auto shape = std::make_shared<Shape>();
    shape->graphics().beginFill(0xFF0000);
    shape->graphics().drawRect(10, 20, 100, 50);
    shape->graphics().lineStyle(4, 0);
    shape->graphics().drawCircle(0, 0, 10);
    // The rectangle spans x 10..110 and y 20..70 with no outline; the circle, stroked 4 wide,
    // spans -12..12 both ways, so the union runs x -12..110 and y -12..70.
    const auto bounds = shape->contentBounds();
    EXPECT_DOUBLE_EQ(bounds.x, -12) << "a circle's outline reaches half the line's thickness beyond it";
    EXPECT_DOUBLE_EQ(bounds.right(), 110);
    EXPECT_DOUBLE_EQ(bounds.bottom(), 70);
    shape->setScaleX(2);
    // Content width 110 - (-12) = 122, doubled by scaleX 2, gives 244.
    EXPECT_DOUBLE_EQ(shape->width(), 244);
    shape->setHeight(41);
    // Content height 70 - (-12) = 82, so asking for 41 sets scaleY to 41 / 82 = 0.5.
    EXPECT_DOUBLE_EQ(shape->scaleY(), 0.5);

    auto holder = std::make_shared<Sprite>();
    holder->addChild(shape);
    shape->setX(100);
    EXPECT_DOUBLE_EQ(holder->width(), 244);
    // The holder measures the child in its own space: 100 + (-12 × 2) = 76 on the left, and the
    // child's scaled width of 244.
    EXPECT_DOUBLE_EQ(holder->contentBounds().x, 76);

    auto bitmap = std::make_shared<platform::Bitmap>(std::make_shared<platform::BitmapData>(1536, 2048));
    // Each setter derives its own axis scale from the 1536 × 2048 pixels: 750 / 1536 across and
    // 1334 / 2048 down.
    bitmap->setWidth(750);
    bitmap->setHeight(1334);
    EXPECT_DOUBLE_EQ(bitmap->width(), 750) << "a launch picture stretched to the screen";
    EXPECT_DOUBLE_EQ(bitmap->scaleY(), 1334.0 / 2048.0);
}

TEST(DisplayListTest, ChangesToWhatIsDrawnMoveTheRevision) {
    auto shape = std::make_shared<Shape>();
    auto revision = DisplayObject::revision();
    // revision() is one counter shared by all display objects; this lambda reports whether it
    // moved since the last call and takes a new snapshot.
    auto changed = [&] {
        const bool moved = DisplayObject::revision() != revision;
        revision = DisplayObject::revision();
        return moved;
    };
    shape->setX(5);
    EXPECT_TRUE(changed());
    shape->setX(5);
    EXPECT_FALSE(changed()) << "setting the same value changes nothing";
    shape->graphics().drawRect(0, 0, 1, 1);
    EXPECT_TRUE(changed());
    TextField field;
    // Takes a fresh snapshot so nothing that constructing the field did is counted, and setText is
    // the only change measured.
    changed();
    field.setText("x");
    EXPECT_TRUE(changed());
}

TEST(TextFieldTest, DefaultsAndFormatsFollowTheRuntime) {
    TextField field;
    EXPECT_DOUBLE_EQ(field.width(), 100);
    EXPECT_DOUBLE_EQ(field.height(), 100);
    EXPECT_EQ(*field.defaultTextFormat().font, "Times New Roman");
    EXPECT_EQ(*field.defaultTextFormat().size, 12);
    EXPECT_TRUE(field.selectable());

    field.setDefaultTextFormat(platform::TextFormat("Verdana", 14, 0xFFFFFF));
    EXPECT_EQ(*field.defaultTextFormat().font, "Verdana");
    EXPECT_EQ(*field.defaultTextFormat().align, "left") << "values not given keep the default's";
    // textFormat() describes the text already there, and the field is still empty.
    EXPECT_EQ(*field.textFormat().font, "Times New Roman") << "the default applies to text set afterwards";
    field.setText("Hello");
    EXPECT_EQ(*field.textFormat().font, "Verdana");
    EXPECT_EQ(field.textColor(), 0xFFFFFFu);
    field.appendText(" world");
    EXPECT_EQ(field.text(), "Hello world");
    EXPECT_GT(field.textWidth(), 40);
    EXPECT_EQ(field.numLines(), 1);
}

TEST(TextFieldTest, AutoSizeFitsTheBoxToTheText) {
    TextField centred;
    centred.setDefaultTextFormat(platform::TextFormat("Verdana", 14));
    centred.setAutoSize(platform::TextFieldAutoSize::CENTER);
    centred.setX(100);
    // Captured before any text is set: x 100 plus half the default width of 100 gives 150, which
    // the centred fit must keep.
    const double centre = centred.x() + centred.width() / 2;
    centred.setText("Short");
    EXPECT_DOUBLE_EQ(centred.width(), centred.textWidth() + 4) << "the box fits the text and its gutters";
    EXPECT_DOUBLE_EQ(centred.height(), centred.textHeight() + 4);
    EXPECT_DOUBLE_EQ(centred.x() + centred.width() / 2, centre) << "centre auto size keeps the box's centre";

    TextField wrapped;
    wrapped.setDefaultTextFormat(platform::TextFormat("Verdana", 14));
    wrapped.setWordWrap(true);
    wrapped.setWidth(150);
    wrapped.setAutoSize(platform::TextFieldAutoSize::CENTER);
    wrapped.setX(10);
    wrapped.setText("Context3D not available! Possible reasons: wrong renderMode or missing device support.");
    EXPECT_DOUBLE_EQ(wrapped.width(), 150) << "with word wrap only the height follows the text";
    EXPECT_DOUBLE_EQ(wrapped.x(), 10);
    EXPECT_GT(wrapped.numLines(), 2);
    EXPECT_DOUBLE_EQ(wrapped.height(), wrapped.textHeight() + 4);
    // The box stays 150 wide, so the wrapped lines fit within 150 - 4 = 146 once the gutters are
    // taken off.
    EXPECT_LE(wrapped.textWidth(), 146);

    expectError<platform::ArgumentError>(2008, [&] { wrapped.setAutoSize("middle"); });
}

TEST(TextFieldTest, ScrollVShowsLaterLinesUpToTheLastPage) {
    TextField field;
    field.setDefaultTextFormat(platform::TextFormat("DejaVu Sans", 12));
    field.setHeight(40);
    field.setText("one");
    EXPECT_EQ(field.maxScrollV(), 1) << "text that fits does not scroll";
    field.setScrollV(5);
    EXPECT_EQ(field.scrollV(), 1);

    for (int line = 2; line <= 10; ++line) field.appendText("\nline " + std::to_string(line));
    ASSERT_EQ(field.numLines(), 10);
    const int linesShown = 10 - field.maxScrollV() + 1;
    EXPECT_GE(linesShown, 1);
    EXPECT_LT(linesShown, 4) << "a 40-pixel box shows two or three lines of 12-pixel text";
    EXPECT_EQ(field.scrollV(), 1) << "appending keeps the scroll position";
    // Requests out of range are clamped, not refused: the largest int comes down to maxScrollV and
    // -3 goes up to 1.
    field.setScrollV(2147483647);
    EXPECT_EQ(field.scrollV(), field.maxScrollV()) << "scrolled to the last page";
    field.setScrollV(-3);
    EXPECT_EQ(field.scrollV(), 1);

    field.setScrollV(field.maxScrollV());
    field.setText("short");
    EXPECT_EQ(field.scrollV(), 1) << "a shorter text pulls the scroll position back";
    field.setHeight(3);
    // Two lines in a 3-pixel box: at least one line counts as shown, so maxScrollV equals
    // numLines, 2, and 100 is clamped to it.
    field.setText("a\nb");
    field.setScrollV(100);
    EXPECT_EQ(field.scrollV(), 2) << "a box lower than a line scrolls at most to the last line";
}

}  // namespace
