/*
 * Tests the engine's text field without reading a GPU frame. A font name selects one of two render
 * paths: native text drawn into an image, or a registered bitmap font composing quads into a
 * batch. Beyond that choice, the tests cover the shared bitmap-font registry, lazy recomposition,
 * line spacing, alignment checks, hit testing, borders, text bounds and auto-size. The helpers
 * find the image or batch among a field's children and collect glyph tops. A TextField subclass
 * records the native text field it formats, so native-path tests can inspect the format that was
 * applied.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/QuadBatch.h"
#include "engine/display/Sprite.h"
#include "engine/text/BitmapFont.h"
#include "engine/text/TextField.h"
#include "engine/text/TextFieldAutoSize.h"
#include "engine/textures/Texture.h"
#include "platform/display/TextField.h"
#include "platform/display/TextFormat.h"
#include "platform/geom/Point.h"
#include "platform/text/BitmapFilter.h"
#include "platform/util/Error.h"
#include "support/TestEngine.h"

namespace {

using platform::Rectangle;
using vovuvuzo::BitmapFont;
using vovuvuzo::Image;
using vovuvuzo::QuadBatch;
using vovuvuzo::TextField;
using vovuvuzo::TextFieldAutoSize;

constexpr double MINI_LINE_HEIGHT = 8.0;

// A text field that keeps the native text field it was formatted with, to look at what the
// native render left there.
class ObservedTextField : public TextField {
public:
    using TextField::TextField;
    // Set by formatText to the native field being formatted; null until a native render has
    // happened.
    platform::TextField* nativeField = nullptr;
    bool embedFontsWhenFormatted = true;

protected:
    // Runs the base formatting first, so the values recorded are the result of it.
    void formatText(platform::TextField& textField, const platform::TextFormat& format) override {
        TextField::formatText(textField, format);
        nativeField = &textField;
        embedFontsWhenFormatted = textField.embedFonts();
    }
};

// Returns the first child that is an Image, or null; the native path puts its rendered text in
// one.
std::shared_ptr<Image> imageOf(const TextField& field) {
    for (int i = 0; i < field.numChildren(); ++i) {
        if (auto image = std::dynamic_pointer_cast<Image>(field.getChildAt(i))) return image;
    }
    return nullptr;
}

// Returns the first child that is a QuadBatch, or null; the bitmap-font path composes its glyphs
// into one.
std::shared_ptr<QuadBatch> batchOf(const TextField& field) {
    for (int i = 0; i < field.numChildren(); ++i) {
        if (auto batch = std::dynamic_pointer_cast<QuadBatch>(field.getChildAt(i))) return batch;
    }
    return nullptr;
}

// The distinct tops of the glyph quads, in the batch's space.
std::set<double> glyphTops(const QuadBatch& batch) {
    std::set<double> tops;
    // A set keeps each distinct top once, so glyphs of one line sharing a y offset add a single
    // value.
    for (int quad = 0; quad < batch.numQuads(); ++quad) tops.insert(batch.getQuadBounds(quad).y);
    return tops;
}

class TextFieldTest : public ::testing::Test {
protected:
    testsupport::TestEngine engine;
};

// The path is fixed when the font name is set, not at each redraw: registering a bitmap font under
// 'Verdana' after the field exists leaves the field native. Setting the name again, even in other
// letter case, looks the registry up anew. The switch to quads removes the native image and
// disposes its texture, which leaves that texture without a native base.
TEST_F(TextFieldTest, ThePathIsChosenWhenTheFontNameIsSet) {
    const auto native = std::make_shared<TextField>(100, 20, "Hello");
    native->redraw();
    EXPECT_NE(imageOf(*native), nullptr) << "the default Verdana is no bitmap font: native text in an image";
    EXPECT_EQ(batchOf(*native), nullptr);

    const auto composed = std::make_shared<TextField>(100, 20, "Hi", BitmapFont::MINI);
    EXPECT_NE(TextField::getBitmapFont("mini"), nullptr) << "the mini font is registered on demand";
    composed->redraw();
    ASSERT_NE(batchOf(*composed), nullptr) << "a bitmap font composes glyph quads";
    EXPECT_EQ(batchOf(*composed)->numQuads(), 2);
    EXPECT_EQ(imageOf(*composed), nullptr);

    // Registers an argument-less font, the mini font, under the default font's name.
    TextField::registerBitmapFont(std::make_shared<BitmapFont>(), "Verdana");
    native->setText("Changed");
    native->redraw();
    EXPECT_NE(imageOf(*native), nullptr) << "registering a font later does not switch a field that has the name";

    // Kept from before the switch, to check afterwards that its native texture was released.
    const std::shared_ptr<vovuvuzo::Texture> nativeTexture = imageOf(*native)->texture();
    native->setFontName("verdana");
    native->redraw();
    EXPECT_NE(batchOf(*native), nullptr) << "a new font name chooses the path again";
    EXPECT_EQ(imageOf(*native), nullptr) << "the native image is removed";
    EXPECT_EQ(nativeTexture->base(), nullptr) << "and its texture disposed";
}

// Names are matched without regard to letter case, and registering returns the name as given, or
// the font's own name when none is given. The same font is registered under two names here.
// Unregistering with false leaves its texture, while the default unregister disposes it and clears
// its native base.
TEST_F(TextFieldTest, TheRegistryIgnoresLetterCaseAndAnswersTheNameAsGiven) {
    const auto font = std::make_shared<BitmapFont>();
    EXPECT_EQ(TextField::registerBitmapFont(font, "Pixel Font"), "Pixel Font");
    EXPECT_EQ(TextField::getBitmapFont("PIXEL FONT"), font);
    EXPECT_EQ(TextField::registerBitmapFont(font), "mini") << "without a name the font's own";
    TextField::unregisterBitmapFont("pixel font", false);
    EXPECT_EQ(TextField::getBitmapFont("Pixel Font"), nullptr);
    EXPECT_NE(font->texture()->base(), nullptr) << "unregistering without disposing keeps the texture";
    TextField::unregisterBitmapFont("MINI");
    EXPECT_EQ(font->texture()->base(), nullptr) << "unregistering disposes by default";
    EXPECT_THROW(TextField::registerBitmapFont(nullptr, "none"), platform::ArgumentError);
}

// A field builds nothing until its content is needed; bounds(), textBounds() and redraw() compose
// when a change is pending. Emptying the batch by hand makes every new composition show up as
// quads reappearing. Setting values equal to the current ones marks nothing: text 'A', colour 0
// and the default centre alignment.
TEST_F(TextFieldTest, ChangesAreBuiltLazilyAndOnlyWhenTheyChangeSomething) {
    const auto field = std::make_shared<TextField>(100, 40, "A", BitmapFont::MINI, BitmapFont::NATIVE_SIZE);
    EXPECT_EQ(field->numChildren(), 0) << "nothing is built at construction";
    field->bounds();
    const std::shared_ptr<QuadBatch> batch = batchOf(*field);
    ASSERT_NE(batch, nullptr) << "a bounds query composes";
    // The batch is emptied behind the field's back: a new composition fills it again.
    const auto composedAgain = [&batch] { return batch->numQuads() > 0; };

    batch->reset();
    field->setText("A");
    field->setColor(0);
    field->setHAlign("center");
    field->bounds();
    EXPECT_FALSE(composedAgain()) << "setting current values changes nothing";

    // Real changes only mark the field. The next query composes once and clears the mark, so the
    // redraw after it has nothing to do.
    field->setText("B");
    field->setColor(0xFF0000);
    EXPECT_FALSE(composedAgain()) << "setters only mark the field";
    field->textBounds();
    EXPECT_TRUE(composedAgain()) << "asking for the text bounds composes";
    batch->reset();
    field->redraw();
    EXPECT_FALSE(composedAgain()) << "and only once";
}

TEST_F(TextFieldTest, LinesStandSizePlusLeadingPointsApartAtEverySizeAndTheSharedFontKeepsItsOwn) {
    struct Case {
        double fontSize;
        int leading;
        double secondLineTop;
    };
    // The mini font is 8 points with lines 8 apart; an "A" begins 2 of its points below its line's top.
    for (const Case& c : {Case{8.0, 0, 10.0}, Case{8.0, 2, 12.0}, Case{16.0, 0, 20.0}, Case{16.0, 2, 22.0},
                          Case{-2.0, 2, 22.0}}) {
        SCOPED_TRACE("font size " + std::to_string(c.fontSize) + ", leading " + std::to_string(c.leading));
        const auto field = std::make_shared<TextField>(100, 100, "A\nA", BitmapFont::MINI, c.fontSize);
        field->setHAlign("left");
        field->setVAlign("top");
        field->setLeading(c.leading);
        field->redraw();
        ASSERT_NE(batchOf(*field), nullptr);
        // A negative size is a multiple of the native size and a positive one is in points over
        // the mini font's 8, so 16 and -2 both give scale 2. The second line's top is line height
        // times scale, plus leading, plus A's scaled offset: 8 × 2 + 2 + 2 × 2 = 22. Leading is
        // not scaled.
        const double scale = c.fontSize < 0.0 ? -c.fontSize : c.fontSize / 8.0;
        EXPECT_EQ(glyphTops(*batchOf(*field)), (std::set<double>{2.0 * scale, c.secondLineTop}));
        EXPECT_EQ(TextField::getBitmapFont("mini")->lineHeight(), MINI_LINE_HEIGHT) << "the shared font is unchanged";
    }

    // The statistics display's case: three lines of the mini font at its own size in 25 points.
    const auto stats = std::make_shared<TextField>(48, 25, "FPS\nMEM\nDRW", BitmapFont::MINI, BitmapFont::NATIVE_SIZE);
    stats->setHAlign("left");
    stats->setVAlign("top");
    // A first layout with leading 4, then one with 0: the second must not inherit the first one's
    // spacing.
    stats->setLeading(4);
    stats->redraw();
    stats->setLeading(0);
    stats->redraw();
    ASSERT_NE(batchOf(*stats), nullptr);
    EXPECT_EQ(glyphTops(*batchOf(*stats)), (std::set<double>{2.0, 10.0, 18.0}))
        << "the lines stack 8 points apart, whatever another layout used before";
}

// A rejected value throws ArgumentError with a message naming the value, and the property keeps
// its previous value, the default centre. The inner try checks the message and rethrows, so
// EXPECT_THROW still sees the exception's type.
TEST_F(TextFieldTest, InvalidAlignmentsFailAndKeepTheOldValue) {
    TextField field(100, 20, "text");
    EXPECT_THROW(
        {
            try {
                field.setHAlign("middle");
            } catch (const platform::ArgumentError& error) {
                EXPECT_STREQ(error.what(), "Invalid horizontal align: middle");
                throw;
            }
        },
        platform::ArgumentError);
    EXPECT_EQ(field.hAlign(), "center");
    EXPECT_THROW(
        {
            try {
                field.setVAlign("left");
            } catch (const platform::ArgumentError& error) {
                EXPECT_STREQ(error.what(), "Invalid vertical align: left");
                throw;
            }
        },
        platform::ArgumentError);
    EXPECT_EQ(field.vAlign(), "center");
}

// Setting the width changes the field's own rectangle, which then serves as bounds and hit area
// whatever the text covers. With the second argument true an invisible field is not hit; without
// it, the field is still hit. The border is a sprite of four one-point quads in the text colour
// along the edges of the 200 x 30 rectangle: top, right, bottom, left.
TEST_F(TextFieldTest, SizeHitTestAndBorderFollowTheFieldsRectangle) {
    const auto field = std::make_shared<TextField>(100, 20, "x", BitmapFont::MINI);
    field->setWidth(200);
    EXPECT_EQ(field->scaleX(), 1.0) << "a new width resizes instead of scaling";
    EXPECT_EQ(field->bounds(), Rectangle(0, 0, 200, 20));

    EXPECT_EQ(field->hitTest(platform::Point(150, 10)), field.get()) << "the whole rectangle hits, not only the text";
    EXPECT_EQ(field->hitTest(platform::Point(201, 10)), nullptr);
    field->setVisible(false);
    EXPECT_EQ(field->hitTest(platform::Point(150, 10), true), nullptr) << "an invisible field is not touched";
    EXPECT_EQ(field->hitTest(platform::Point(150, 10)), field.get());

    field->setBorder(true);
    field->setColor(0x00FF00);
    field->setHeight(30);
    field->redraw();
    const auto border = std::dynamic_pointer_cast<vovuvuzo::Sprite>(field->getChildAt(-1));
    ASSERT_NE(border, nullptr);
    ASSERT_EQ(border->numChildren(), 4);
    const std::vector<Rectangle> expected = {Rectangle(0, 0, 200, 1), Rectangle(199, 0, 1, 30),
                                             Rectangle(0, 29, 200, 1), Rectangle(0, 0, 1, 30)};
    for (int line = 0; line < 4; ++line) {
        SCOPED_TRACE("border line " + std::to_string(line));
        const auto quad = std::static_pointer_cast<vovuvuzo::Quad>(border->getChildAt(line));
        EXPECT_EQ(quad->bounds(), expected[static_cast<std::size_t>(line)]);
        EXPECT_EQ(quad->color(), 0x00FF00u) << "the border takes the text colour";
    }
    // Switching the border off removes its sprite, so the child checked next is no longer a
    // Sprite.
    field->setBorder(false);
    EXPECT_EQ(std::dynamic_pointer_cast<vovuvuzo::Sprite>(field->getChildAt(-1)), nullptr);
}

// At native size 'AA' spans 6 + 5 = 11 points, and A's glyph starts 2 below the line top and is 5
// high, which gives (0, 2, 11, 5). Auto-size in both directions shrinks the field to where the
// text ends: 11 wide and 2 + 5 = 7 high. The right alignment set before it leaves the rectangle at
// 0, 0.
TEST_F(TextFieldTest, TextBoundsAreACopyAndAutoSizeFitsTheBitmapFontText) {
    const auto field = std::make_shared<TextField>(100, 40, "AA", BitmapFont::MINI, BitmapFont::NATIVE_SIZE);
    field->setHAlign("left");
    field->setVAlign("top");
    Rectangle bounds = field->textBounds();
    EXPECT_EQ(bounds, Rectangle(0, 2, 11, 5)) << "two 5-point glyphs 6 apart, 2 below the line top";
    // Widening the local rectangle must not reach the field.
    bounds.width = 1000;
    EXPECT_EQ(field->textBounds().width, 11) << "the returned rectangle is a copy";

    field->setAutoSize(TextFieldAutoSize::BOTH_DIRECTIONS);
    field->setHAlign("right");
    EXPECT_EQ(field->bounds(), Rectangle(0, 0, 11, 7))
        << "the rectangle ends where the text ends, aligned left and top";
}

// setText marks the field, so redraw composes again and looks the font up, which throws once
// 'mini' is no longer registered. Without a pending change, redraw would not compose at all.
TEST_F(TextFieldTest, AComposingFieldFailsOnceItsFontIsGone) {
    const auto field = std::make_shared<TextField>(100, 20, "x", BitmapFont::MINI);
    TextField::unregisterBitmapFont(BitmapFont::MINI);
    field->setText("y");
    try {
        field->redraw();
        ADD_FAILURE() << "composing without the font must fail";
    } catch (const platform::Error& error) {
        EXPECT_STREQ(error.what(), "Bitmap font not registered: mini");
    }
}

// In horizontal auto-size the text starts 2 pixels in, and the field's width becomes the text
// width plus 5, rounded up: text 40.3 wide gives 46. The bitmap is as wide as the field, and the
// text is centred in the field's 30-point height. An empty 0 x 0 field is formatted with embedded
// fonts off and still renders a 1 x 1 bitmap.
TEST_F(TextFieldTest, NativeTextSizesItsBitmapAndTextBoundsWithTheGutter) {
    const auto field = std::make_shared<ObservedTextField>(100, 30, "Wide text");
    field->setAutoSize(TextFieldAutoSize::HORIZONTAL);
    field->redraw();
    ASSERT_NE(field->nativeField, nullptr);
    const Rectangle text = field->textBounds();
    EXPECT_EQ(text.x, 2.0) << "horizontal auto-size aligns left, 2 pixels in";
    EXPECT_GT(text.width, 20.0);
    EXPECT_EQ(field->bounds().width, std::ceil(text.width + 5.0)) << "the width is the text's plus the gutters";
    EXPECT_EQ(imageOf(*field)->texture()->width(), field->bounds().width);
    EXPECT_DOUBLE_EQ(text.y, (30.0 - text.height) / 2.0) << "centred vertically in the field's height";

    const auto empty = std::make_shared<ObservedTextField>(0, 0, "");
    empty->redraw();
    EXPECT_FALSE(empty->embedFontsWhenFormatted) << "nothing measured: the device fonts are tried";
    EXPECT_EQ(imageOf(*empty)->texture()->width(), 1.0) << "a 0 x 0 field renders a 1 x 1 bitmap";
    EXPECT_EQ(imageOf(*empty)->texture()->height(), 1.0);
}

// The text is far too long for 20 x 10 points; auto-scale lowers the native format size no further
// than 5.
TEST_F(TextFieldTest, NativeAutoScaleStopsAtFivePixels) {
    const auto field = std::make_shared<ObservedTextField>(20, 10, "A text far too long for its small field");
    field->setAutoScale(true);
    field->redraw();
    ASSERT_NE(field->nativeField, nullptr);
    EXPECT_EQ(field->nativeField->defaultTextFormat().size, 5.0) << "the smallest size auto-scale applies";
}

// A glow filter shifts the text right, by 6.65 on top of the 2-pixel gutter; passing nullopt
// removes both the filters and that offset.
TEST_F(TextFieldTest, NativeFiltersMoveTheTextAndNullMeansNone) {
    const auto field = std::make_shared<TextField>(200, 40, "Glowing");
    field->setHAlign("left");
    field->setNativeFilters(std::vector{platform::BitmapFilter::glow(0xFF0000, 1.0, 10.0, 10.0)});
    EXPECT_DOUBLE_EQ(field->textBounds().x, 2.0 + 6.65) << "room for half the glow's margin on the left";
    field->setNativeFilters(std::nullopt);
    EXPECT_EQ(field->textBounds().x, 2.0) << "no filters, no offset";
}

TEST_F(TextFieldTest, AHugeNativeFieldIsScaledDownBeforeItIsRasterised) {
    // 100,000 x 100,000 pixels could not even be allocated: the scale must be capped first.
    const auto field = std::make_shared<TextField>(100000, 100000, "Huge");
    field->redraw();
    const auto texture = imageOf(*field)->texture();
    // The rasterised size stays within the texture limit and within 10 pixels of it, while the
    // field's size in points stays near 100,000, so the cap lowers the scale rather than the
    // field.
    const int maxSize = vovuvuzo::Texture::maxSize();
    EXPECT_LE(texture->nativeWidth(), maxSize);
    EXPECT_LE(texture->nativeHeight(), maxSize);
    EXPECT_GT(texture->nativeWidth(), maxSize - 10) << "as large as fits";
    EXPECT_NEAR(field->bounds().width, 100000.0, 100.0) << "in points the field keeps its size";
}

}  // namespace
