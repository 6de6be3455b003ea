/*
 * Keeps a text field's plain or HTML source, its default and current formats, its box size and its
 * caret, and rebuilds a TextLayout from them. Most setters end in relayout, which passes the
 * layout the source, the current format and a wrap width, then refits the box through fitToText
 * and invalidates. Setters that change only appearance just invalidate. The caret is a byte offset
 * into UTF-8 text, moved one whole character at a time by previousCharacter and nextCharacter.
 * Drawing clips to the box and shifts the text by GUTTER and by the top of the first scrolled
 * line.
 */
#include "platform/display/TextField.h"

#include <cairo.h>

#include <algorithm>

#include "platform/display/TextFieldAutoSize.h"
#include "platform/display/TextFieldType.h"
#include "platform/display/TextFormatAlign.h"
#include "platform/text/FilterPainter.h"
#include "platform/stage/Keyboard.h"
#include "platform/text/TextLayout.h"
#include "platform/util/Error.h"

namespace platform {

namespace {

const TextFormat& builtInFormat() {
    // Built once on first use; every field copies it into both its default and current format.
    static const TextFormat format = [] {
        TextFormat made("Times New Roman", 12.0, 0x000000u, false, std::string(TextFormatAlign::LEFT));
        made.italic = false;
        made.underline = false;
        made.kerning = false;
        made.leading = 0.0;
        return made;
    }();
    return format;
}

// UTF-8 continuation bytes have the form 10xxxxxx.
bool isContinuationByte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// Steps back over continuation bytes to a lead byte. In "aé" (bytes 61 C3 A9), stepping back from
// offset 3 stops at 1, and offset 0 stays at 0.
std::size_t previousCharacter(const std::string& text, std::size_t offset) {
    if (offset == 0) return 0;
    do {
        --offset;
    } while (offset > 0 && isContinuationByte(text[offset]));
    return offset;
}

// An offset at or past the end returns the size.
std::size_t nextCharacter(const std::string& text, std::size_t offset) {
    if (offset >= text.size()) return text.size();
    do {
        ++offset;
    } while (offset < text.size() && isContinuationByte(text[offset]));
    return offset;
}

}  // namespace

TextField::TextField()
    : mLayout(std::make_unique<TextLayout>()), mDefaultFormat(builtInFormat()), mFormat(builtInFormat()) {
    // The layout is built in the initializer list because relayout uses it right away.
    relayout();
}

TextField::~TextField() = default;

// Only fields set in changes replace those in base; unset fields keep the base value. The colour
// is cut to 24 bits.
TextFormat TextField::merged(const TextFormat& base, const TextFormat& changes) {
    TextFormat result = base;
    if (changes.font) result.font = changes.font;
    if (changes.size) result.size = changes.size;
    if (changes.color) result.color = *changes.color & 0xFFFFFF;
    if (changes.bold) result.bold = changes.bold;
    if (changes.align) result.align = changes.align;
    if (changes.italic) result.italic = changes.italic;
    if (changes.underline) result.underline = changes.underline;
    if (changes.kerning) result.kerning = changes.kerning;
    if (changes.leading) result.leading = changes.leading;
    return result;
}

void TextField::setText(std::string text) {
    mText = std::move(text);
    mHtmlText.clear();
    mIsHtml = false;
    // New text resets the format, so earlier setTextFormat changes are dropped.
    mFormat = mDefaultFormat;
    relayout();
    // The caret goes to the end of the new text, as a byte offset.
    mCaret = mText.size();
}

void TextField::appendText(std::string_view text) {
    // Long plain text laid out by lines takes the new text alone.
    if (!mIsHtml && mFormat == mDefaultFormat && mLayout->append(text)) {
        mText += text;
        // The quick path skips relayout but still refits the box and the scroll limit.
        fitToText();
        invalidate();
    } else {
        mText += text;
        mHtmlText.clear();
        mIsHtml = false;
        // The full path also drops HTML and resets the format, as setText does.
        mFormat = mDefaultFormat;
        relayout();
    }
    mCaret = mText.size();
}

void TextField::setHtmlText(std::string html) {
    mHtmlText = std::move(html);
    mIsHtml = true;
    mFormat = mDefaultFormat;
    // relayout replaces mText with the layout's plain text, so the caret goes to the end of that
    // text.
    relayout();
    mCaret = mText.size();
}

void TextField::setType(std::string_view type) {
    if (type != TextFieldType::DYNAMIC && type != TextFieldType::INPUT) {
        throw ArgumentError("Error #2008: Parameter type must be one of the accepted values.", 2008);
    }
    mType = type;
    invalidate();
}

int TextField::caretIndex() const noexcept {
    int characters = 0;
    // Counts characters before the caret's byte offset; a caret at byte 3 of "aé" gives 2.
    for (std::size_t offset = 0; offset < mCaret; offset = nextCharacter(mText, offset)) ++characters;
    return characters;
}

bool TextField::isEditable() const noexcept { return mType == TextFieldType::INPUT; }

bool TextField::typeText(std::string_view text) {
    if (!isEditable()) return false;
    std::string typed(text);
    // A single-line field drops line breaks. If only breaks were typed, nothing is inserted and
    // false is returned.
    if (!mMultiline) std::erase_if(typed, [](char c) { return c == '\n' || c == '\r'; });
    if (typed.empty()) return false;
    mText.insert(mCaret, typed);
    mCaret += typed.size();
    edited();
    return true;
}

bool TextField::typeKey(std::uint32_t keyCode) {
    if (!isEditable()) return false;
    switch (keyCode) {
        case Keyboard::BACKSPACE: {
            if (mCaret == 0) return false;
            // Removes the whole multibyte character before the caret.
            const std::size_t start = previousCharacter(mText, mCaret);
            mText.erase(start, mCaret - start);
            mCaret = start;
            edited();
            return true;
        }
        case Keyboard::DELETE: {
            if (mCaret >= mText.size()) return false;
            mText.erase(mCaret, nextCharacter(mText, mCaret) - mCaret);
            edited();
            return true;
        }
        // Enter inserts only in multiline fields, and typeText's result becomes the return value.
        case Keyboard::ENTER: return mMultiline && typeText("\n");
        // Caret moves only redraw and return false; only edits report true.
        case Keyboard::LEFT: mCaret = previousCharacter(mText, mCaret); break;
        case Keyboard::RIGHT: mCaret = nextCharacter(mText, mCaret); break;
        case Keyboard::HOME: mCaret = 0; break;
        case Keyboard::END: mCaret = mText.size(); break;
        default: return false;
    }
    invalidate();
    return false;
}

void TextField::edited() {
    // An edit turns the field into plain text, but unlike setText it keeps the current format.
    mHtmlText.clear();
    mIsHtml = false;
    relayout();
}

void TextField::focusChanged(bool focused) {
    mFocused = focused;
    invalidate();
}

void TextField::setFilters(std::vector<BitmapFilter> filters) {
    mFilters = std::move(filters);
    invalidate();
}

// Nothing is laid out again; the default format applies only from the next setText, appendText or
// setHtmlText.
void TextField::setDefaultTextFormat(const TextFormat& format) { mDefaultFormat = merged(mDefaultFormat, format); }

void TextField::setTextFormat(const TextFormat& format) {
    // Merged onto the current format, which covers the whole text.
    mFormat = merged(mFormat, format);
    relayout();
}

void TextField::setTextColor(std::uint32_t color) {
    // drawText reads the colour from the format, so a redraw is enough.
    mDefaultFormat.color = color & 0xFFFFFF;
    mFormat.color = color & 0xFFFFFF;
    invalidate();
}

void TextField::setWidth(double value) {
    // Negative sizes are clamped to 0.
    mWidth = std::max(0.0, value);
    relayout();
}

void TextField::setHeight(double value) {
    mHeight = std::max(0.0, value);
    relayout();
}

void TextField::setWordWrap(bool value) {
    mWordWrap = value;
    relayout();
}

void TextField::setAutoSize(std::string_view value) {
    if (value != TextFieldAutoSize::NONE && value != TextFieldAutoSize::LEFT && value != TextFieldAutoSize::CENTER &&
        value != TextFieldAutoSize::RIGHT) {
        throw ArgumentError("Error #2008: Parameter autoSize must be one of the accepted values.", 2008);
    }
    mAutoSize = value;
    relayout();
}

void TextField::setBackground(bool value) {
    mBackground = value;
    invalidate();
}

void TextField::setBackgroundColor(std::uint32_t color) {
    mBackgroundColor = color & 0xFFFFFF;
    invalidate();
}

double TextField::textWidth() const noexcept { return mLayout->width(); }

double TextField::textHeight() const noexcept { return mLayout->height(); }

int TextField::numLines() const noexcept { return mLayout->lineCount(); }

int TextField::unknownGlyphCount() const { return mLayout->unknownGlyphCount(); }

void TextField::setScrollV(int line) {
    // The range is 1..maxScrollV, and maxScrollV is at least 1.
    const int clamped = std::clamp(line, 1, maxScrollV());
    if (clamped == mScrollV) return;
    mScrollV = clamped;
    invalidate();
}

int TextField::maxScrollV() const noexcept {
    const std::vector<double>& tops = mLayout->lineTops();
    if (tops.empty()) return 1;
    const double visible = mHeight - 2.0 * GUTTER;
    // Finds the first line whose top is at least the layout height minus the visible height. With
    // tops 0, 14 and 28, a height of 42 and 30 visible, the limit is 12, the first match is 14 and
    // the result is 2.
    const auto firstFitting = std::lower_bound(tops.begin(), tops.end(), mLayout->height() - visible);
    // A box lower than the last line still scrolls no further than to that line.
    const auto line = std::min(firstFitting, tops.end() - 1);
    return static_cast<int>(line - tops.begin()) + 1;
}

void TextField::relayout() {
    // The wrap width is the box minus both gutters, at least 1, and 0 is passed when word wrap is
    // off.
    mLayout->update(mIsHtml ? mHtmlText : mText, mFormat, mWordWrap ? std::max(1.0, mWidth - 2.0 * GUTTER) : 0.0,
                    mIsHtml);
    // In HTML mode, mText becomes the plain text the layout extracted.
    if (mIsHtml) mText = mLayout->text();
    fitToText();
    invalidate();
}

void TextField::fitToText() {
    if (mAutoSize != TextFieldAutoSize::NONE) {
        // With word wrap the width stays fixed and only the height follows the text. Without it,
        // the width fits the text and x shifts to keep the centre or right edge: for RIGHT, going
        // from 100 to 60 wide moves x by 40.
        if (!mWordWrap) {
            const double fitted = mLayout->width() + 2.0 * GUTTER;
            if (mAutoSize == TextFieldAutoSize::CENTER) setX(x() + (mWidth - fitted) / 2.0);
            if (mAutoSize == TextFieldAutoSize::RIGHT) setX(x() + (mWidth - fitted));
            mWidth = fitted;
        }
        mHeight = mLayout->height() + 2.0 * GUTTER;
    }
    // The text may have shrunk, so the scroll position is pulled back into range.
    mScrollV = std::min(mScrollV, maxScrollV());
}

void TextField::drawContent(cairo_t* cairo) const {
    if (mBackground) {
        cairo_set_source_rgb(cairo, ((mBackgroundColor >> 16) & 0xFF) / 255.0, ((mBackgroundColor >> 8) & 0xFF) / 255.0,
                             (mBackgroundColor & 0xFF) / 255.0);
        cairo_rectangle(cairo, 0.0, 0.0, mWidth, mHeight);
        cairo_fill(cairo);
    }
    // The caret is drawn before the text, and only while the field is focused and editable.
    if (mFocused && isEditable()) drawCaret(cairo);
    // With empty text, only the background and caret are drawn.
    if (mText.empty()) return;
    if (mFilters.empty()) {
        drawText(cairo);
    } else {
        // Filters draw the text through FilterPainter at the box size, with drawText as the
        // callback.
        FilterPainter::paint(cairo, mFilters, mWidth, mHeight, [this](cairo_t* target) { drawText(target); });
    }
}

void TextField::drawText(cairo_t* cairo) const {
    cairo_save(cairo);
    cairo_rectangle(cairo, 0.0, 0.0, mWidth, mHeight);
    cairo_clip(cairo);
    // The colour is always set: the built-in format supplies one and merged only replaces it.
    const std::uint32_t color = *mFormat.color;
    cairo_set_source_rgb(cairo, ((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0, (color & 0xFF) / 255.0);
    // Text starts GUTTER down, shifted up by the top of the first visible line.
    mLayout->draw(cairo, textLeft(), GUTTER - scrolledTop());
    cairo_restore(cairo);
}

double TextField::textLeft() const {
    // Without word wrap the lines are aligned among themselves; place the block in the box.
    double left = GUTTER;
    if (!mWordWrap) {
        // The free space is negative when the text is wider than the box; centre and right
        // alignment then shift left, and the clip cuts the overflow.
        const double free = mWidth - 2.0 * GUTTER - mLayout->width();
        if (*mFormat.align == TextFormatAlign::CENTER) left += free / 2.0;
        if (*mFormat.align == TextFormatAlign::RIGHT) left += free;
    }
    return left;
}

double TextField::scrolledTop() const {
    return mScrollV > 1 ? mLayout->lineTops()[static_cast<std::size_t>(mScrollV - 1)] : 0.0;
}

void TextField::drawCaret(cairo_t* cairo) const {
    const Rectangle caret = mLayout->caretRectangle(mCaret);
    const std::uint32_t color = *mFormat.color;
    cairo_save(cairo);
    cairo_rectangle(cairo, 0.0, 0.0, mWidth, mHeight);
    cairo_clip(cairo);
    cairo_set_source_rgb(cairo, ((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0, (color & 0xFF) / 255.0);
    // The caret is 1 pixel wide and shifted by the same left edge and scroll offset as the text.
    cairo_rectangle(cairo, textLeft() + caret.x, GUTTER + caret.y - scrolledTop(), 1.0, caret.height);
    cairo_fill(cairo);
    cairo_restore(cairo);
}

}  // namespace platform
