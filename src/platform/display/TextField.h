#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display/InteractiveObject.h"
#include "platform/display/TextFormat.h"
#include "platform/text/BitmapFilter.h"

namespace platform {

class TextLayout;

// The runtime's text field, drawn with Pango: plain text in one format, or HTML text over it
// (see HtmlText), inside a box (100 x 100 until set) with a 2-pixel gutter on every side, clipped
// to the box and drawn through its filters. The text takes the default text format when it is set
// or appended; setTextFormat restyles the present text. Unset format values fall back to "Times
// New Roman", 12, black, not bold, not italic, not underlined, no kerning, no leading, left. Word
// wrap breaks lines at the box's inner width; autoSize fits the box to the text (see
// TextFieldAutoSize). selectable and embedFonts are kept as given: every installed face serves
// whether or not fonts count as embedded.
//
// A field of the "input" type takes typing while it has the stage's focus (the stage gives it
// the focus when it is pressed): text goes in at the caret, which shows as a line; Backspace and
// Delete remove a character, Left, Right, Home and End move the caret, Enter starts a line only
// in a multiline field (a single-line field also drops line breaks from typed text). Each edit
// raises a bubbling "change".
class TextField : public InteractiveObject {
public:
    static constexpr const char* CHANGE = "change";

    TextField();
    ~TextField() override;

    const std::string& text() const noexcept { return mText; }
    // Plain text; it replaces HTML text.
    void setText(std::string text);
    void appendText(std::string_view text);
    // Text in the HTML subset of HtmlText; text() then answers its plain text.
    void setHtmlText(std::string html);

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
    bool embedFonts() const noexcept { return mEmbedFonts; }
    void setEmbedFonts(bool value) noexcept { mEmbedFonts = value; }
    // Applied in order, each to what the ones before it drew.
    const std::vector<BitmapFilter>& filters() const noexcept { return mFilters; }
    void setFilters(std::vector<BitmapFilter> filters);

    const std::string& type() const noexcept { return mType; }
    // One of TextFieldType's names; ArgumentError 2008 otherwise.
    void setType(std::string_view type);
    // The caret's place, in characters from the start of the text.
    int caretIndex() const noexcept;
    // Typing into an input field (the stage calls these for the focused field): inserts text at
    // the caret, or applies an editing key (a Keyboard code). Each returns whether the text
    // changed; fields of another type take nothing.
    bool typeText(std::string_view text);
    bool typeKey(std::uint32_t keyCode);
    void focusChanged(bool focused) override;

    // Size of the text itself in pixels (the widest line; all lines).
    double textWidth() const noexcept;
    double textHeight() const noexcept;
    int numLines() const noexcept;
    // Characters of the text that no installed face can show (drawn as boxes).
    int unknownGlyphCount() const;
    // The line shown at the top of the box, from 1 (the first line) to maxScrollV; setting it
    // clamps it into that range. Changes of text or size keep it, clamped.
    int scrollV() const noexcept { return mScrollV; }
    void setScrollV(int line);
    // The highest scrollV: the first line from which the rest of the text fits the box.
    int maxScrollV() const noexcept;

    Rectangle contentBounds() const override { return Rectangle(0.0, 0.0, mWidth, mHeight); }
    void drawContent(cairo_t* cairo) const override;

private:
    static constexpr double GUTTER = 2.0;

    static TextFormat merged(const TextFormat& base, const TextFormat& changes);
    void relayout();
    // Sizes the box to the text as autoSize asks and keeps scrollV within reach.
    void fitToText();
    void drawText(cairo_t* cairo) const;
    void drawCaret(cairo_t* cairo) const;
    double textLeft() const;
    // How far the text is drawn up to show line scrollV at the top of the box.
    double scrolledTop() const;
    bool isEditable() const noexcept;
    void edited();

    std::unique_ptr<TextLayout> mLayout;
    std::string mText;
    // The HTML source while the text is HTML, else empty.
    std::string mHtmlText;
    bool mIsHtml = false;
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
    bool mEmbedFonts = false;
    std::vector<BitmapFilter> mFilters;
    int mScrollV = 1;
    std::string mType = "dynamic";
    // The caret's byte offset in mText, always at a character boundary.
    std::size_t mCaret = 0;
    bool mFocused = false;
};

}  // namespace platform
