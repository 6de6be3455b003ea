#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/display/TextFormat.h"
#include "platform/geom/Rectangle.h"

typedef struct _cairo cairo_t;            // as cairo.h declares it
typedef struct _PangoLayout PangoLayout;  // as pango-layout.h declares it

namespace platform {

// Text laid out with Pango in one format, or as HTML (see HtmlText) over that format, measured in
// pixels and drawn with Cairo. Font names go through FontMapping, so the runtime's names draw with
// installed faces and characters the face lacks (Chinese, say) come from the CJK face. Leading
// adds space between lines; kerning switches the font's kerning pairs. Hinting is off, so sizes
// do not depend on the target's scale. Invalid UTF-8 is repaired before layout.
class TextLayout {
public:
    TextLayout();
    ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    // The font, size, bold and align of `format` must be set; unset italic, underline and kerning
    // are off, unset leading is 0. A wrap width of 0 or less lays out without wrapping;
    // alignment then applies among the lines. With `html`, the text is read as HTML.
    void update(const std::string& text, const TextFormat& format, double wrapWidth, bool html = false);

    // The text laid out (the plain text of HTML).
    const std::string& text() const noexcept { return mText; }
    // Width of the widest line and height of all lines, in pixels; 0 x 0 without text.
    double width() const noexcept { return mWidth; }
    double height() const noexcept { return mHeight; }
    int lineCount() const noexcept { return mLineCount; }
    // The top of each line below the top of the text, in pixels; empty without text.
    const std::vector<double>& lineTops() const noexcept { return mLineTops; }
    // Characters that no installed face can show (drawn as boxes).
    int unknownGlyphCount() const;

    // Where a caret before the byte at `offset` of text() stands: x and y of its top, width 0,
    // the line's height (offsets past the end stand at the end).
    Rectangle caretRectangle(std::size_t offset) const;

    // Draws the text with its top-left corner at (x, y) in the current Cairo source.
    void draw(cairo_t* cairo, double x, double y) const;

private:
    void measureLineTops();

    PangoLayout* mLayout;
    std::string mText;
    double mWidth = 0.0;
    double mHeight = 0.0;
    int mLineCount = 0;
    std::vector<double> mLineTops;
};

}  // namespace platform
