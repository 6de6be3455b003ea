#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/display/DisplayObject.h"
#include "platform/display/TextFormat.h"

namespace platform {

class TextLayout;

// The runtime's text field, drawn with Pango: plain text in one format inside a box (100 x 100
// until set) with a 2-pixel gutter on every side, clipped to the box. The text takes the default
// text format when it is set or appended; setTextFormat restyles the present text. Unset format
// values fall back to "Times New Roman", 12, black, not bold, left. Word wrap breaks lines at the
// box's inner width; autoSize fits the box to the text (see TextFieldAutoSize). multiline and
// selectable are kept as given (there is no text input).
class TextField : public DisplayObject {
public:
    TextField();
    ~TextField() override;

    const std::string& text() const noexcept { return mText; }
    void setText(std::string text);
    void appendText(std::string_view text);

    // The default format with every value set.
    const TextFormat& defaultTextFormat() const noexcept { return mDefaultFormat; }
    // Values given in `format` replace the default's.
    void setDefaultTextFormat(const TextFormat& format);
    // The format the present text is drawn in, every value set.
    const TextFormat& textFormat() const noexcept { return mFormat; }
    // Values given in `format` restyle the present text.
    void setTextFormat(const TextFormat& format);
    std::uint32_t textColor() const noexcept { return *mFormat.color; }
    // Colours the present text and the text set later.
    void setTextColor(std::uint32_t color);

    double width() const override { return mWidth; }
    double height() const override { return mHeight; }
    void setWidth(double value) override;
    void setHeight(double value) override;

    bool wordWrap() const noexcept { return mWordWrap; }
    void setWordWrap(bool value);
    const std::string& autoSize() const noexcept { return mAutoSize; }
    // One of TextFieldAutoSize's names; ArgumentError 2008 otherwise.
    void setAutoSize(std::string_view value);
    bool background() const noexcept { return mBackground; }
    void setBackground(bool value);
    std::uint32_t backgroundColor() const noexcept { return mBackgroundColor; }
    void setBackgroundColor(std::uint32_t color);
    bool multiline() const noexcept { return mMultiline; }
    void setMultiline(bool value) noexcept { mMultiline = value; }
    bool selectable() const noexcept { return mSelectable; }
    void setSelectable(bool value) noexcept { mSelectable = value; }

    // Size of the text itself in pixels (the widest line; all lines).
    double textWidth() const noexcept;
    double textHeight() const noexcept;
    int numLines() const noexcept;

    Rectangle contentBounds() const override { return Rectangle(0.0, 0.0, mWidth, mHeight); }
    void drawContent(cairo_t* cairo) const override;

private:
    static constexpr double GUTTER = 2.0;

    static TextFormat merged(const TextFormat& base, const TextFormat& changes);
    void relayout();

    std::unique_ptr<TextLayout> mLayout;
    std::string mText;
    TextFormat mDefaultFormat;
    TextFormat mFormat;
    double mWidth = 100.0;
    double mHeight = 100.0;
    bool mWordWrap = false;
    std::string mAutoSize = "none";
    bool mBackground = false;
    std::uint32_t mBackgroundColor = 0xFFFFFF;
    bool mMultiline = false;
    bool mSelectable = true;
};

}  // namespace platform
