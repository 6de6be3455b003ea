#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/display/DisplayObjectContainer.h"
#include "engine/text/TextFieldAutoSize.h"
#include "engine/utils/SceneChanges.h"
#include "platform/geom/Point.h"
#include "platform/geom/Rectangle.h"
#include "platform/text/BitmapFilter.h"

namespace platform {
class BitmapData;
class TextField;
struct TextFormat;
}  // namespace platform

namespace vovuvuzo {

class BitmapFont;
class Image;
class QuadBatch;
class Sprite;

// One block of text inside a rectangle of a given size (the hit area: bounds, hit test and layout
// box). When a bitmap font is registered under its font name, the text is laid out with that font
// into a QuadBatch of glyph quads, which can batch with the quads around it; otherwise the
// platform's native text field draws it into a bitmap, which is uploaded as a texture and shown
// by an Image (any installed font, HTML text, native filters). The path is chosen when the font
// name is set, and only then. Property changes only mark the field dirty: the contents are rebuilt
// before the field is drawn, measured, flattened or asked for its text bounds.
//
// The bitmap-font registry is kept per GPU context, in the current engine's context data; without
// a current engine no font is found and registering raises MissingContextError. A native texture
// never exceeds Texture::maxSize(): the render scale is lowered until the bitmap fits before
// anything is rasterised. After a lost GPU context the native texture renders its text again.
class TextField : public DisplayObjectContainer {
public:
    static constexpr std::string_view BITMAP_FONT_DATA_NAME = "vovuvuzo.display.TextField.BitmapFonts";
    // The fonts by lower-cased name.
    using BitmapFontRegistry = std::map<std::string, std::shared_ptr<BitmapFont>, std::less<>>;

    TextField(int width, int height, std::string_view text, std::string_view fontName = "Verdana",
              double fontSize = 12.0, std::uint32_t color = 0, bool bold = false);
    ~TextField() override;

    // Stops listening for "flatten", disposes the native texture or the glyph batch, then the
    // children.
    void dispose() override;
    // The whole field's rectangle (not only the visible text) in the target space.
    platform::Rectangle& getBounds(const DisplayObject* targetSpace, platform::Rectangle& result) const override;
    // The field itself when the point lies in its rectangle (and its mask); children are never hit.
    DisplayObject* hitTest(const platform::Point& localPoint, bool forTouch = false) override;
    void render(RenderSupport& support, double parentAlpha) override;
    // Resize the field's rectangle; the field is not scaled.
    void setWidth(double value) override;
    void setHeight(double value) override;

    // Rebuilds the contents when they are out of date.
    void redraw();
    // The bounds of the visible text in local coordinates, as a copy.
    platform::Rectangle textBounds() const;

    const std::string& text() const noexcept { return mText; }
    void setText(std::string_view value);
    const std::string& fontName() const noexcept { return mFontName; }
    // "mini" registers the built-in mini font first when no font has that name. The new name
    // chooses the path: the bitmap font registered under it, or native text when there is none.
    void setFontName(std::string_view value);
    // With a bitmap font, a negative size is a multiple of the font's own (BitmapFont::NATIVE_SIZE).
    double fontSize() const noexcept { return mFontSize; }
    void setFontSize(double value);
    std::uint32_t color() const noexcept { return mColor; }
    void setColor(std::uint32_t value);
    const std::string& hAlign() const noexcept { return mHAlign; }
    // Raises platform::ArgumentError "Invalid horizontal align: <value>" for a name HAlign lacks.
    void setHAlign(std::string_view value);
    const std::string& vAlign() const noexcept { return mVAlign; }
    // Raises platform::ArgumentError "Invalid vertical align: <value>" for a name VAlign lacks.
    void setVAlign(std::string_view value);
    // Four one-point lines in the text colour along the field's edges.
    bool border() const noexcept { return mBorder != nullptr; }
    void setBorder(bool value);
    // Bold, italic and underline apply to native text only.
    bool bold() const noexcept { return mBold; }
    void setBold(bool value);
    bool italic() const noexcept { return mItalic; }
    void setItalic(bool value);
    bool underline() const noexcept { return mUnderline; }
    void setUnderline(bool value);
    bool kerning() const noexcept { return mKerning; }
    void setKerning(bool value);
    // Shrinks the font until the text fits the field.
    bool autoScale() const noexcept { return mAutoScale; }
    void setAutoScale(bool value);
    // One of TextFieldAutoSize's names; other texts are kept and act as "none".
    const std::string& autoSize() const noexcept { return mAutoSize; }
    void setAutoSize(std::string_view value);
    // Passed at once to the glyph batch: whether its quads may join the surrounding batch.
    bool batchable() const noexcept { return mBatchable; }
    void setBatchable(bool value);
    // Filters of the native text; none when unset.
    const std::optional<std::vector<platform::BitmapFilter>>& nativeFilters() const noexcept { return mNativeFilters; }
    void setNativeFilters(std::optional<std::vector<platform::BitmapFilter>> value);
    // Native path: the text is HTML in the subset the platform's text field reads.
    bool isHtmlText() const noexcept { return mIsHtmlText; }
    void setIsHtmlText(bool value);
    // Extra space between lines, in points.
    std::int32_t leading() const noexcept { return mLeading; }
    void setLeading(std::int32_t value);

    // The texture format of native text rendered from now on.
    static const std::string& defaultTextureFormat() noexcept;
    static void setDefaultTextureFormat(std::string_view value);
    // Stores the font under its lower-cased name (the font's own without a name) and returns the
    // name as given. Raises MissingContextError without a current engine.
    static std::string registerBitmapFont(std::shared_ptr<BitmapFont> bitmapFont,
                                          std::optional<std::string_view> name = std::nullopt);
    // Removes the font of that name (any letter case), disposing it when asked.
    static void unregisterBitmapFont(std::string_view name, bool dispose = true);
    // The font of that name (any letter case); null when none or without a current engine.
    static std::shared_ptr<BitmapFont> getBitmapFont(std::string_view name);

    std::string_view className() const noexcept override { return "TextField"; }

protected:
    // Called once per native render after the text has been set; a derived field may format the
    // native text field further here.
    virtual void formatText(platform::TextField& textField, const platform::TextFormat& format);

private:
    // Where and how large native text is drawn in the bitmap, in pixels.
    struct NativeLayout {
        double width;
        double height;
        double textWidth;
        double textHeight;
        double offsetX;
        double offsetY;
        platform::Point filterOffset;
    };

    static BitmapFontRegistry* bitmapFonts(bool create);

    void markDirty() noexcept {
        mRequiresRedraw = true;
        SceneChanges::note();
    }
    void redrawIfDirty() const;
    void onFlatten();
    void createRenderedContents();
    // The text rendered again at the scale, for a texture whose GPU context was lost.
    std::shared_ptr<platform::BitmapData> renderForRestore(double scale);
    // Prepares the shared native text field for the scale and measures what it will draw.
    NativeLayout layoutNativeText(double scale);
    // Draws the prepared native text into a new bitmap and sets `textBounds` (in points).
    std::shared_ptr<platform::BitmapData> rasterizeNativeText(const NativeLayout& layout, double scale,
                                                              platform::Rectangle& textBounds);
    void setNativeText(platform::TextField& textField) const;
    void autoScaleNativeTextField(platform::TextField& textField);
    static platform::Point calculateFilterOffset(const platform::TextField& textField, std::string_view hAlign,
                                                 std::string_view vAlign);
    void createComposedContents();
    // Distance between line tops for the layout with the font, in the font's own points.
    double composedLineHeight(const BitmapFont& font) const;
    void updateBorder();
    bool isHorizontalAutoSize() const noexcept;
    bool isVerticalAutoSize() const noexcept;
    void removeImage();
    void removeQuadBatch();

    double mFontSize;
    std::uint32_t mColor;
    std::string mText;
    std::string mFontName;
    std::string mHAlign;
    std::string mVAlign;
    bool mBold;
    bool mItalic = false;
    bool mUnderline = false;
    bool mAutoScale = false;
    std::string mAutoSize;
    bool mKerning = true;
    std::optional<std::vector<platform::BitmapFilter>> mNativeFilters;
    bool mRequiresRedraw = false;
    bool mIsRenderedText = false;
    bool mIsHtmlText = false;
    // Null while they are to be computed on demand (textBounds keeps what it computes).
    mutable std::optional<platform::Rectangle> mTextBounds;
    bool mBatchable = false;
    platform::Rectangle mHitArea;
    std::shared_ptr<Sprite> mBorder;
    std::shared_ptr<Image> mImage;
    std::shared_ptr<QuadBatch> mQuadBatch;
    std::int32_t mLeading = 0;
};

}  // namespace vovuvuzo
