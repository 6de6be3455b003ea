#pragma once

#include <string>

#include "platform/display/TextFormat.h"

typedef struct _cairo cairo_t;            // as cairo.h declares it
typedef struct _PangoLayout PangoLayout;  // as pango-layout.h declares it

namespace platform {

// Text laid out with Pango in one format, measured in pixels and drawn with Cairo. Font names go
// through fontconfig ("Verdana" and other missing faces resolve to an installed sans face; the
// runtime's "_sans", "_serif" and "_typewriter" to the generic families), and characters the face
// lacks (Chinese, say) come from a fallback face. Hinting is off, so sizes do not depend on the
// target's scale. Invalid UTF-8 is repaired before layout.
class TextLayout {
public:
    TextLayout();
    ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    // Every field of `format` must be set. A wrap width of 0 or less lays out without wrapping;
    // alignment then applies among the lines.
    void update(const std::string& text, const TextFormat& format, double wrapWidth);

    // Width of the widest line and height of all lines, in pixels.
    double width() const noexcept { return mWidth; }
    double height() const noexcept { return mHeight; }
    int lineCount() const noexcept { return mLineCount; }
    // Characters that no installed face can show (drawn as boxes).
    int unknownGlyphCount() const;

    // Draws the text with its top-left corner at (x, y) in the current Cairo source.
    void draw(cairo_t* cairo, double x, double y) const;

private:
    PangoLayout* mLayout;
    double mWidth = 0.0;
    double mHeight = 0.0;
    int mLineCount = 0;
};

}  // namespace platform
