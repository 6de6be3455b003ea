#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display/TextFormat.h"
#include "platform/geom/Rectangle.h"

typedef struct _cairo cairo_t;            // as cairo.h declares it
typedef struct _PangoLayout PangoLayout;  // as pango-layout.h declares it

namespace platform {

class HtmlText;

// Text laid out with Pango in one format, or as HTML (see HtmlText) over that format, measured in
// pixels and drawn with Cairo. Font names go through FontMapping, so the runtime's names draw with
// installed faces and characters the face lacks (Chinese, say) come from the CJK face. Leading
// adds space between lines; kerning switches the font's kerning pairs. Hinting is off, so sizes
// do not depend on the target's scale. Invalid UTF-8 is repaired before layout.
//
// Long plain text that is neither wrapped nor aligned other than left (a log of thousands of
// lines) is laid out only where it is drawn: its lines are indexed by their breaks ("\n", "\r",
// "\r\n"), each one line-height (that of the format's own font, whatever faces a line draws
// with) below the last, the widest line is measured when first asked for, only the lines inside
// the clip are laid out when it is drawn, and appending to it costs only the appended text.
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
    // Appends plain text in the present format, when the text is laid out by lines; returns false
    // (and changes nothing) otherwise, so that the caller updates the whole text.
    bool append(std::string_view text);

    // The text laid out (the plain text of HTML).
    const std::string& text() const noexcept { return mText; }
    // Width of the widest line and height of all lines, in pixels; 0 x 0 without text.
    double width() const noexcept;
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
    static constexpr std::size_t LINES_LAID_OUT_WHEN_DRAWN = 200;

    void setFont(const TextFormat& format, double wrapWidth);
    void setAttributes(const TextFormat& format, const std::optional<HtmlText>& parsed);
    void measureWhole();
    void measureLineTops();
    void startByLines(double spacing);
    void layOutWhole() const;
    void drawLinesInClip(cairo_t* cairo, double x, double y) const;
    // By lines: index the breaks of mText from `from` on, extending the last line.
    void indexLines(std::size_t from);
    // Puts lines first to last (excluded) into the Pango layout.
    void showLines(std::size_t first, std::size_t last) const;
    // Where the line's text ends, before its break.
    std::size_t lineEnd(std::size_t line) const;
    std::size_t lineOf(std::size_t offset) const;

    PangoLayout* mLayout;
    std::string mText;
    mutable double mWidth = 0.0;
    double mHeight = 0.0;
    int mLineCount = 0;
    std::vector<double> mLineTops;
    // Laid out by lines: where each line starts in mText, the distance from line to line, the
    // lines measured for width() so far and the lines the Pango layout now holds.
    bool mByLines = false;
    std::vector<std::size_t> mLineStarts;
    double mLineHeight = 0.0;
    double mPitch = 0.0;
    mutable std::size_t mMeasuredLines = 0;
    mutable std::size_t mShownFirst = 0;
    mutable std::size_t mShownLast = 0;
};

}  // namespace platform
