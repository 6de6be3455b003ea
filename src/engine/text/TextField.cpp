/*
 * Shows a block of text in one of two ways: as glyph quads laid out by a bitmap font from the
 * per-context registry, or as native text rasterised into a bitmap and shown as a texture on an
 * Image. Setters only store values and call markDirty. The contents are rebuilt by redraw, which
 * runs from render, from the flatten event and from bounds queries. On the native path,
 * layoutNativeText prepares the one shared platform text field and measures it, and
 * rasterizeNativeText then draws that same prepared field. So no other text may be set on it
 * between those two calls.
 */
#include "engine/text/TextField.h"

#include <algorithm>
#include <any>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <utility>

#include "engine/core/Vovuvuzo.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/QuadBatch.h"
#include "engine/display/Sprite.h"
#include "engine/errors/MissingContextError.h"
#include "engine/events/Event.h"
#include "engine/text/BitmapFont.h"
#include "engine/textures/ConcreteTexture.h"
#include "engine/textures/Texture.h"
#include "engine/utils/HAlign.h"
#include "engine/utils/RectangleUtil.h"
#include "engine/utils/VAlign.h"
#include "platform/display/DisplayListRenderer.h"
#include "platform/display/TextField.h"
#include "platform/display/TextFormat.h"
#include "platform/geom/Matrix.h"
#include "platform/gpu/Context3DTextureFormat.h"
#include "platform/media/BitmapData.h"
#include "platform/util/Error.h"

namespace vovuvuzo {

namespace {

// The width or height that stands for "as large as the text needs".
constexpr double UNLIMITED = INT32_MAX;
// The native text field's gutter: measured text sizes leave out 2 pixels on every side.
constexpr double GUTTER = 2.0;
// Each filter's blur is multiplied by this to get the extra room the filter needs around the text,
// half of it on each side.
constexpr double FILTER_MARGIN = 1.33;
// Child indices of the border quads inside mBorder, in the order setBorder adds them; updateBorder
// depends on that order.
constexpr int BORDER_TOP = 0;
constexpr int BORDER_RIGHT = 1;
constexpr int BORDER_BOTTOM = 2;
constexpr int BORDER_LEFT = 3;

// Scratch matrix reused by every getBounds call; its contents only hold until the next call.
platform::Matrix sHelperMatrix;

// The platform offers no packed 16-bit texture format, so native text uses 32-bit pixels.
std::string& defaultFormat() {
    // Created on first use; setDefaultTextureFormat writes through the returned reference, so the
    // value is shared by all fields.
    static std::string format = platform::Context3DTextureFormat::BGRA;
    return format;
}

// One native text field serves every text field; each render prepares it and clears its text.
platform::TextField& nativeTextField() {
    // Created on the first call and kept for the life of the program.
    static const auto field = std::make_shared<platform::TextField>();
    return *field;
}

// Lower-cases byte by byte through unsigned char, because std::tolower is undefined for negative
// char values; this is how the registry's keys ignore letter case.
std::string lowerCase(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// Whole pixels of a bitmap side: at least 1 (also for NaN), at most `limit`.
int pixelCount(double size, int limit = INT_MAX) {
    // Truncates toward zero: 0.4 and NaN give 1, 300.7 gives 300, and 5000 with a limit of 2048
    // gives 2048.
    if (!(size >= 1.0)) return 1;
    return size < limit ? static_cast<int>(size) : limit;
}

// Casts without checking, so the child at `index` must be one of the four quads setBorder adds.
Quad& borderLine(const Sprite& border, int index) { return static_cast<Quad&>(*border.getChildAt(index)); }

// Stores the value; true when it differed.
template <class T>
bool change(T& field, T value) {
    // An equal value leaves the field untouched, so the boolean setters skip markDirty.
    if (field == value) return false;
    field = std::move(value);
    return true;
}

}  // namespace

// Both alignments start centred and auto size starts as "none"; the hit area takes the given width
// and height.
TextField::TextField(int width, int height, std::string_view text, std::string_view fontName, double fontSize,
                     std::uint32_t color, bool bold)
    : mFontSize(fontSize),
      mColor(color),
      mText(text),
      mHAlign(HAlign::CENTER),
      mVAlign(VAlign::CENTER),
      mBold(bold),
      mAutoSize(TextFieldAutoSize::NONE),
      mHitArea(0.0, 0.0, width, height) {
    // Runs in the body, where the registry can already be used. It chooses the path and, for a new
    // name, marks the field dirty so the first render builds the contents.
    setFontName(fontName);
    // Listening for flatten lets the contents be rebuilt before the field is flattened, not only
    // when it is rendered.
    addEventListener(Event::FLATTEN, this, &TextField::onFlatten);
}

TextField::~TextField() = default;

void TextField::dispose() {
    removeEventListener(Event::FLATTEN, this, &TextField::onFlatten);
    // The texture was created by createRenderedContents for this field, so the field disposes it
    // here.
    if (mImage) mImage->texture()->dispose();
    if (mQuadBatch) mQuadBatch->dispose();
    DisplayObjectContainer::dispose();
}

// Bitmap-font registry ---------------------------------------------------------------------------

TextField::BitmapFontRegistry* TextField::bitmapFonts(bool create) {
    Vovuvuzo* const engine = Vovuvuzo::current();
    // Without a current engine there is no context data, so lookups find nothing.
    if (!engine) return nullptr;
    Vovuvuzo::ContextData& data = engine->contextData();
    auto entry = data.find(BITMAP_FONT_DATA_NAME);
    if (entry == data.end()) {
        if (!create) return nullptr;
        // The registry is only created when asked for, so lookups and removals never add an empty
        // one.
        entry = data.emplace(std::string(BITMAP_FONT_DATA_NAME), BitmapFontRegistry{}).first;
    }
    // The pointer form of std::any_cast yields null when the entry holds another type.
    return std::any_cast<BitmapFontRegistry>(&entry->second);
}

std::string TextField::registerBitmapFont(std::shared_ptr<BitmapFont> bitmapFont,
                                          std::optional<std::string_view> name) {
    if (!bitmapFont) throw platform::ArgumentError("Bitmap font cannot be null");
    BitmapFontRegistry* const fonts = bitmapFonts(true);
    if (!fonts) throw MissingContextError("Bitmap fonts need a current Vovuvuzo instance");
    // The name is copied before the font is moved into the map on the next line, so reading
    // bitmapFont->name() stays valid.
    std::string given(name ? *name : std::string_view(bitmapFont->name()));
    // A font already stored under the same lower-cased name is replaced and not disposed. For
    // example, "Desyrel" is stored as "desyrel" and "Desyrel" is returned.
    fonts->insert_or_assign(lowerCase(given), std::move(bitmapFont));
    return given;
}

void TextField::unregisterBitmapFont(std::string_view name, bool dispose) {
    BitmapFontRegistry* const fonts = bitmapFonts(false);
    // Missing registry or unknown name: nothing happens.
    if (!fonts) return;
    const auto entry = fonts->find(lowerCase(name));
    if (entry == fonts->end()) return;
    if (dispose) entry->second->dispose();
    fonts->erase(entry);
}

std::shared_ptr<BitmapFont> TextField::getBitmapFont(std::string_view name) {
    const BitmapFontRegistry* const fonts = bitmapFonts(false);
    if (!fonts) return nullptr;
    const auto entry = fonts->find(lowerCase(name));
    return entry == fonts->end() ? nullptr : entry->second;
}

const std::string& TextField::defaultTextureFormat() noexcept { return defaultFormat(); }

void TextField::setDefaultTextureFormat(std::string_view value) { defaultFormat() = value; }

// Lazy update -------------------------------------------------------------------------------------

void TextField::redraw() {
    if (!mRequiresRedraw) return;
    // The path was fixed by setFontName; mIsRenderedText is true when no bitmap font had the name.
    if (mIsRenderedText) {
        createRenderedContents();
    } else {
        createComposedContents();
    }
    // The border comes after the contents because auto size may have just changed the hit area it
    // follows.
    updateBorder();
    // Cleared last, so a throw while building (for example an unregistered font) leaves the field
    // dirty and it tries again later.
    mRequiresRedraw = false;
}

// Bounds queries are const, but they must see the contents brought up to date first.
void TextField::redrawIfDirty() const {
    // The contents are only ever rebuilt through a non-const this, hence the cast.
    if (mRequiresRedraw) const_cast<TextField*>(this)->redraw();
}

void TextField::onFlatten() { redraw(); }

void TextField::render(RenderSupport& support, double parentAlpha) {
    redraw();
    DisplayObjectContainer::render(support, parentAlpha);
}

platform::Rectangle& TextField::getBounds(const DisplayObject* targetSpace, platform::Rectangle& result) const {
    redrawIfDirty();
    getTransformationMatrix(targetSpace, sHelperMatrix);
    // The result is the hit area transformed into the target space, so it ignores where the
    // children actually are.
    return RectangleUtil::getBounds(mHitArea, sHelperMatrix, result);
}

DisplayObject* TextField::hitTest(const platform::Point& localPoint, bool forTouch) {
    // Touch tests skip invisible or untouchable fields; other tests only check the rectangle and
    // the mask.
    if (forTouch && (!visible() || !touchable())) return nullptr;
    return mHitArea.containsPoint(localPoint) && hitTestMask(localPoint) ? this : nullptr;
}

platform::Rectangle TextField::textBounds() const {
    redrawIfDirty();
    // The rendered path always fills mTextBounds. On the composed path without auto size it is
    // empty, so it is computed here from the glyph batch in the batch's own space and then kept.
    // With no batch the result is an empty rectangle.
    if (!mTextBounds) {
        platform::Rectangle bounds;
        if (mQuadBatch) mQuadBatch->getBounds(mQuadBatch.get(), bounds);
        mTextBounds = bounds;
    }
    return *mTextBounds;
}

bool TextField::isHorizontalAutoSize() const noexcept {
    return mAutoSize == TextFieldAutoSize::HORIZONTAL || mAutoSize == TextFieldAutoSize::BOTH_DIRECTIONS;
}

bool TextField::isVerticalAutoSize() const noexcept {
    return mAutoSize == TextFieldAutoSize::VERTICAL || mAutoSize == TextFieldAutoSize::BOTH_DIRECTIONS;
}

// Bitmap-font path --------------------------------------------------------------------------------

void TextField::removeImage() {
    if (!mImage) return;
    removeChild(mImage, true);
    // Removed from the display list first, then the texture this field created is disposed.
    mImage->texture()->dispose();
    mImage.reset();
}

// The font is shared: each layout gets a line height of its own instead of changing the font's.
// With a leading, lines are size + leading points apart on screen; the layout works in the font's
// own points, so that pitch is divided by the scale at which the font is drawn.
double TextField::composedLineHeight(const BitmapFont& font) const {
    // Example: a font of native size 32 drawn at 16 with a leading of 4 gives a pitch of 20
    // points, and 20 * 32 / 16 = 40 font points. At size -2 the size is 64, and 68 * 32 / 64 = 34.
    // At size 0 the pitch (the leading alone) is used as it is.
    if (mLeading == 0) return font.lineHeight();
    const double size = mFontSize < 0.0 ? -mFontSize * font.size() : mFontSize;
    const double pitch = size + mLeading;
    return size > 0.0 ? pitch * font.size() / size : pitch;
}

void TextField::createComposedContents() {
    removeImage();
    // An existing batch is reset and reused, so its place among the children stays the same.
    if (mQuadBatch) {
        mQuadBatch->reset();
    } else {
        mQuadBatch = std::make_shared<QuadBatch>();
        mQuadBatch->setTouchable(false);
        addChild(mQuadBatch);
    }
    const std::shared_ptr<BitmapFont> font = getBitmapFont(mFontName);
    // The path was chosen when the name was set; if the font was later unregistered, the rebuild
    // fails here.
    if (!font) throw platform::Error("Bitmap font not registered: " + mFontName);

    double width = mHitArea.width;
    double height = mHitArea.height;
    std::string_view hAlign = mHAlign;
    std::string_view vAlign = mVAlign;
    // An auto-sized side is laid out unbounded and from the left or top, so the glyph bounds then
    // give the size.
    if (isHorizontalAutoSize()) {
        width = UNLIMITED;
        hAlign = HAlign::LEFT;
    }
    if (isVerticalAutoSize()) {
        height = UNLIMITED;
        vAlign = VAlign::TOP;
    }
    font->fillQuadBatch(*mQuadBatch, width, height, mText, mFontSize, mColor, hAlign, vAlign, mAutoScale, mKerning,
                        composedLineHeight(*font));
    mQuadBatch->setBatchable(mBatchable);

    // Without auto size, the cached text bounds are dropped and textBounds computes them on
    // demand.
    if (mAutoSize == TextFieldAutoSize::NONE) {
        mTextBounds.reset();
        return;
    }
    platform::Rectangle& bounds = mTextBounds ? *mTextBounds : mTextBounds.emplace();
    mQuadBatch->getBounds(mQuadBatch.get(), bounds);
    // The size runs to the far edge of the glyphs, so any offset of the first glyph is included.
    if (isHorizontalAutoSize()) mHitArea.width = bounds.x + bounds.width;
    if (isVerticalAutoSize()) mHitArea.height = bounds.y + bounds.height;
}

// Native path -------------------------------------------------------------------------------------

void TextField::removeQuadBatch() {
    if (!mQuadBatch) return;
    removeChild(mQuadBatch, true);
    mQuadBatch.reset();
}

void TextField::createRenderedContents() {
    removeQuadBatch();
    if (!mTextBounds) mTextBounds.emplace();

    // Lower the scale until the bitmap fits, measuring only: nothing is rasterised before it fits.
    const int maxSize = Texture::maxSize();
    // Example with maxSize 2048: a 4000 x 100 pixel layout at scale 2 is scaled by 2048/4000 =
    // 0.512 to 1.024 and measured again. If rounding still leaves it 2049 wide, the next round
    // uses 2047/2049, because the margin grows by one each round. There are at most maxSize
    // rounds.
    double scale = Vovuvuzo::currentContentScaleFactor();
    NativeLayout layout = layoutNativeText(scale);
    for (int margin = 0; margin < maxSize; ++margin) {
        const double width = pixelCount(layout.width);
        const double height = pixelCount(layout.height);
        if (width <= maxSize && height <= maxSize) break;
        scale *= std::min((maxSize - margin) / width, (maxSize - margin) / height);
        layout = layoutNativeText(scale);
    }
    // The last layoutNativeText call left the shared field prepared for this scale, and
    // rasterizeNativeText draws exactly that.
    const std::shared_ptr<platform::BitmapData> bitmap = rasterizeNativeText(layout, scale, *mTextBounds);

    // The hit area becomes the bitmap's pixel size in points, so it follows the whole-pixel,
    // clamped bitmap and any auto size.
    mHitArea.width = bitmap->width() / scale;
    mHitArea.height = bitmap->height() / scale;
    const std::shared_ptr<Texture> texture =
        Texture::fromBitmapData(bitmap, false, false, scale, defaultTextureFormat());
    ConcreteTexture* const root = texture->root();
    // A weak pointer lets the callback outlive the field without keeping it alive: once the field
    // is gone, a restore uploads nothing. The restore renders at the scale captured here.
    std::weak_ptr<EventDispatcher> self = weak_from_this();
    root->setOnRestore([self = std::move(self), root, scale] {
        if (const std::shared_ptr<EventDispatcher> field = self.lock()) {
            const std::shared_ptr<platform::BitmapData> restored =
                static_cast<TextField&>(*field).renderForRestore(scale);
            root->uploadBitmapData(*restored);
            restored->dispose();
        }
    });
    // A restore renders a fresh bitmap, so this one is not kept.
    bitmap->dispose();

    // An existing Image gets the new texture and resizes to it; its old texture is disposed first,
    // since this field created it.
    if (mImage) {
        mImage->texture()->dispose();
        mImage->setTexture(texture);
        mImage->readjustSize();
    } else {
        mImage = std::make_shared<Image>(texture);
        mImage->setTouchable(false);
        addChild(mImage);
    }
}

std::shared_ptr<platform::BitmapData> TextField::renderForRestore(double scale) {
    // A restore also refreshes the cached text bounds.
    if (!mTextBounds) mTextBounds.emplace();
    return rasterizeNativeText(layoutNativeText(scale), scale, *mTextBounds);
}

void TextField::setNativeText(platform::TextField& textField) const {
    if (mIsHtmlText) {
        textField.setHtmlText(mText);
    } else {
        textField.setText(mText);
    }
}

TextField::NativeLayout TextField::layoutNativeText(double scale) {
    // The layout works in pixels: points times the render scale.
    double width = mHitArea.width * scale;
    double height = mHitArea.height * scale;
    std::string hAlign = mHAlign;
    std::string vAlign = mVAlign;
    if (isHorizontalAutoSize()) {
        width = UNLIMITED;
        hAlign = HAlign::LEFT;
    }
    if (isVerticalAutoSize()) {
        height = UNLIMITED;
        vAlign = VAlign::TOP;
    }

    // The font size is scaled too, so the text keeps its size in points.
    platform::TextFormat format(mFontName, mFontSize * scale, mColor, mBold, hAlign);
    format.italic = mItalic;
    format.underline = mUnderline;
    format.kerning = mKerning;
    format.leading = mLeading;

    platform::TextField& textField = nativeTextField();
    textField.setDefaultTextFormat(format);
    textField.setWidth(width);
    textField.setHeight(height);
    textField.setSelectable(false);
    textField.setMultiline(true);
    textField.setWordWrap(true);
    setNativeText(textField);
    textField.setEmbedFonts(true);
    // The field is shared, so an empty list clears filters left by the previous field.
    textField.setFilters(mNativeFilters.value_or(std::vector<platform::BitmapFilter>{}));
    // When the text measures zero wide or high with embedded fonts, the field switches to device
    // fonts; every later measurement uses those.
    if (textField.textWidth() == 0.0 || textField.textHeight() == 0.0) textField.setEmbedFonts(false);

    formatText(textField, format);
    // Runs after formatText, so it shrinks the text as the derived field formatted it.
    if (mAutoScale) autoScaleNativeTextField(textField);

    const double textWidth = textField.textWidth();
    const double textHeight = textField.textHeight();
    if (isHorizontalAutoSize()) {
        // The auto-sized box is the text plus room for the gutters, rounded up. For example, a
        // width of 100.3 gives 106 and a height of 20.2 gives 25.
        width = std::ceil(textWidth + 5.0);
        textField.setWidth(width);
    }
    if (isVerticalAutoSize()) {
        height = std::ceil(textHeight + 4.0);
        textField.setHeight(height);
    }
    // Also catches NaN; the bitmap is never smaller than 1 x 1.
    if (!(width >= 1.0)) width = 1.0;
    if (!(height >= 1.0)) height = 1.0;

    // Example: a box 200 wide with text 120 wide gives 40 when centred and 78 when right-aligned;
    // an alignment name matching none of these gives 0.
    double offsetX = 0.0;
    if (hAlign == HAlign::LEFT) offsetX = GUTTER;
    if (hAlign == HAlign::CENTER) offsetX = (width - textWidth) / 2.0;
    if (hAlign == HAlign::RIGHT) offsetX = width - textWidth - GUTTER;
    double offsetY = 0.0;
    if (vAlign == VAlign::TOP) offsetY = GUTTER;
    if (vAlign == VAlign::CENTER) offsetY = (height - textHeight) / 2.0;
    if (vAlign == VAlign::BOTTOM) offsetY = height - textHeight - GUTTER;

    return NativeLayout{
        width, height, textWidth, textHeight, offsetX, offsetY, calculateFilterOffset(textField, hAlign, vAlign)};
}

std::shared_ptr<platform::BitmapData> TextField::rasterizeNativeText(const NativeLayout& layout, double scale,
                                                                     platform::Rectangle& textBounds) {
    const int maxSize = Texture::maxSize();
    // The bitmap is transparent, filled with 0, and each side is clamped to maxSize.
    auto bitmap = std::make_shared<platform::BitmapData>(pixelCount(layout.width, maxSize),
                                                         pixelCount(layout.height, maxSize), true, 0);
    // The native field draws its text 2 pixels below its top: the vertical offset includes them.
    const platform::Matrix matrix(1.0, 0.0, 0.0, 1.0, layout.filterOffset.x,
                                  layout.filterOffset.y + std::trunc(layout.offsetY) - GUTTER);
    platform::TextField& textField = nativeTextField();
    // The native field clips to its own box. Text taller than the box is first moved by the
    // vertical alignment, so the field holds all of it and the bitmap clips what falls outside.
    textField.setHeight(std::max(textField.height(), layout.textHeight + 2.0 * GUTTER));
    platform::DisplayListRenderer::draw(*bitmap, textField, matrix);
    // Clearing the text keeps the shared field from holding this field's text.
    textField.setText("");
    // The bounds are divided by the scale back into points.
    textBounds.setTo((layout.offsetX + layout.filterOffset.x) / scale, (layout.offsetY + layout.filterOffset.y) / scale,
                     layout.textWidth / scale, layout.textHeight / scale);
    return bitmap;
}

// The default leaves the native field as it is.
void TextField::formatText(platform::TextField& /*textField*/, const platform::TextFormat& /*format*/) {}

void TextField::autoScaleNativeTextField(platform::TextField& textField) {
    platform::TextFormat format = textField.defaultTextFormat();
    double size = format.size.value_or(0.0);
    // The room inside the gutters, truncated: a field 100.5 wide gives 96.
    const double maxWidth = std::trunc(textField.width() - 4.0);
    const double maxHeight = std::trunc(textField.height() - 4.0);
    while (textField.textWidth() > maxWidth || textField.textHeight() > maxHeight) {
        // Also ends for a size that is no number.
        if (!(size > 4.0)) break;
        format.size = size;
        size -= 1.0;
        textField.setDefaultTextFormat(format);
        setNativeText(textField);
    }
}

platform::Point TextField::calculateFilterOffset(const platform::TextField& textField, std::string_view hAlign,
                                                 std::string_view vAlign) {
    platform::Point offset;
    // Without filters no offset is needed.
    if (textField.filters().empty()) return offset;
    const double textWidth = textField.textWidth();
    const double textHeight = textField.textHeight();
    platform::Rectangle bounds;
    for (const platform::BitmapFilter& filter : textField.filters()) {
        const double marginX = filter.blurX * FILTER_MARGIN;
        const double marginY = filter.blurY * FILTER_MARGIN;
        const double angle = filter.angle * std::numbers::pi / 180.0;
        // Each filter's box is the text's size grown by its blur margin and shifted by its
        // distance along its angle. For example, distance 0 and blurX 6 give a margin of 7.98 and
        // x = -3.99.
        const platform::Rectangle filterBounds(filter.distance * std::cos(angle) - marginX / 2.0,
                                               filter.distance * std::sin(angle) - marginY / 2.0, textWidth + marginX,
                                               textHeight + marginY);
        bounds = bounds.unionWith(filterBounds);
    }
    // Only the side the text is aligned to is moved back into the bitmap: with left alignment and
    // x = -3.99, the offset is 3.99. Centred text gets no offset.
    if (hAlign == HAlign::LEFT && bounds.x < 0.0) {
        offset.x = -bounds.x;
    } else if (hAlign == HAlign::RIGHT && bounds.x > 0.0) {
        offset.x = -(bounds.right() - textWidth);
    }
    if (vAlign == VAlign::TOP && bounds.y < 0.0) {
        offset.y = -bounds.y;
    } else if (vAlign == VAlign::BOTTOM && bounds.y > 0.0) {
        offset.y = -(bounds.bottom() - textHeight);
    }
    return offset;
}

// Border ------------------------------------------------------------------------------------------

void TextField::setBorder(bool value) {
    if (value && !mBorder) {
        mBorder = std::make_shared<Sprite>();
        addChild(mBorder);
        // The quads are added in the order top, right, bottom, left, which the BORDER_ constants
        // name.
        for (int line = 0; line < 4; ++line) mBorder->addChild(std::make_shared<Quad>(1.0, 1.0, 0xFFFFFF, true));
        updateBorder();
    } else if (!value && mBorder) {
        removeChild(mBorder, true);
        mBorder.reset();
    }
}

void TextField::updateBorder() {
    if (!mBorder) return;
    // Example: a 100 x 50 field puts the right line at x 99 and the bottom line at y 49. The other
    // coordinates of those two lines stay at the 0 they were created with.
    const double width = mHitArea.width;
    const double height = mHitArea.height;
    // The lines are 1 x 1 quads stretched by their scale.
    Quad& top = borderLine(*mBorder, BORDER_TOP);
    top.setScaleX(width);
    top.setX(0.0);
    top.setY(0.0);
    Quad& right = borderLine(*mBorder, BORDER_RIGHT);
    right.setScaleY(height);
    right.setX(width - 1.0);
    Quad& bottom = borderLine(*mBorder, BORDER_BOTTOM);
    bottom.setScaleX(width);
    bottom.setY(height - 1.0);
    Quad& left = borderLine(*mBorder, BORDER_LEFT);
    left.setScaleY(height);
    left.setX(0.0);
    left.setY(0.0);
    // The border takes the text colour, so a new colour reaches it at the next redraw.
    for (int line = 0; line < 4; ++line) borderLine(*mBorder, line).setColor(mColor);
}

// Properties --------------------------------------------------------------------------------------

void TextField::setWidth(double value) {
    // Always marks the field dirty. With horizontal auto size, the next redraw replaces the width.
    mHitArea.width = value;
    markDirty();
}

void TextField::setHeight(double value) {
    mHitArea.height = value;
    markDirty();
}

void TextField::setText(std::string_view value) {
    if (value == mText) return;
    mText = value;
    markDirty();
}

void TextField::setFontName(std::string_view value) {
    if (value == mFontName) return;
    // The mini font is registered before the path is chosen, so "mini" always takes the
    // bitmap-font path.
    if (value == BitmapFont::MINI && !getBitmapFont(BitmapFont::MINI)) {
        registerBitmapFont(std::make_shared<BitmapFont>());
    }
    mFontName = value;
    markDirty();
    // The path is only chosen here: registering or removing a font later does not switch an
    // existing field.
    mIsRenderedText = getBitmapFont(value) == nullptr;
}

void TextField::setFontSize(double value) {
    if (value == mFontSize) return;
    mFontSize = value;
    markDirty();
}

void TextField::setColor(std::uint32_t value) {
    if (value == mColor) return;
    mColor = value;
    markDirty();
}

void TextField::setHAlign(std::string_view value) {
    // Validated before the comparison, so an invalid name always raises.
    if (!HAlign::isValid(value)) throw platform::ArgumentError("Invalid horizontal align: " + std::string(value));
    if (value == mHAlign) return;
    mHAlign = value;
    markDirty();
}

void TextField::setVAlign(std::string_view value) {
    if (!VAlign::isValid(value)) throw platform::ArgumentError("Invalid vertical align: " + std::string(value));
    if (value == mVAlign) return;
    mVAlign = value;
    markDirty();
}

void TextField::setBold(bool value) {
    if (change(mBold, value)) markDirty();
}

void TextField::setItalic(bool value) {
    if (change(mItalic, value)) markDirty();
}

void TextField::setUnderline(bool value) {
    if (change(mUnderline, value)) markDirty();
}

void TextField::setKerning(bool value) {
    if (change(mKerning, value)) markDirty();
}

void TextField::setAutoScale(bool value) {
    if (change(mAutoScale, value)) markDirty();
}

void TextField::setIsHtmlText(bool value) {
    if (change(mIsHtmlText, value)) markDirty();
}

void TextField::setAutoSize(std::string_view value) {
    // The name is stored as given; any text other than the auto-size names acts as "none" through
    // the checks above.
    if (change(mAutoSize, std::string(value))) markDirty();
}

void TextField::setBatchable(bool value) {
    // Batchable changes no layout, so it is passed straight to the batch without marking the field
    // dirty; createComposedContents applies it again to a new batch.
    mBatchable = value;
    if (mQuadBatch) mQuadBatch->setBatchable(value);
}

void TextField::setNativeFilters(std::optional<std::vector<platform::BitmapFilter>> value) {
    mNativeFilters = std::move(value);
    markDirty();
}

void TextField::setLeading(std::int32_t value) {
    // Used both for the bitmap-font line pitch and for the native text format.
    mLeading = value;
    markDirty();
}

}  // namespace vovuvuzo
