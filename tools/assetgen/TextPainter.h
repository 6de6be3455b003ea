#pragma once

#include <string>
#include <string_view>

#include "assetgen/Colour.h"

typedef struct _cairo cairo_t;  // as cairo.h declares it

namespace assetgen {

// How a text in a picture looks: Chinese in the CJK face, every other text in DejaVu Sans, filled
// and optionally outlined (the outline is drawn under the fill, half of it outside the letters).
struct TextStyle {
    bool chinese = false;
    double size = 20.0;  // points
    bool bold = true;
    Colour fill;
    Colour outline = Colour{0.0, 0.0, 0.0, 0.0};
    double outlineWidth = 0.0;  // points
};

// The box a text covers with its outline, in points.
struct TextBox {
    double width = 0.0;
    double height = 0.0;
};

// Where one laid-out line of text draws, in points from its layout origin (the top-left corner of
// its first line): the ink box (what is drawn, without the outline), how far the line advances,
// its height and its baseline.
struct TextMetrics {
    double inkX = 0.0;
    double inkY = 0.0;
    double inkWidth = 0.0;
    double inkHeight = 0.0;
    double advance = 0.0;
    double lineHeight = 0.0;
    double baseline = 0.0;
};

// Lays out and draws one line of text with Pango, measured by its ink (what is drawn), so that a
// picture can be cut tightly around a word.
class TextPainter {
public:
    TextPainter() = delete;

    static TextMetrics metrics(std::string_view text, const TextStyle& style);
    // The ink box with the outline.
    static TextBox measure(std::string_view text, const TextStyle& style);
    // Draws the text with its layout origin at (x, y).
    static void drawAt(cairo_t* cairo, std::string_view text, const TextStyle& style, double x, double y);
    // Draws the text with the top-left corner of its box at (x, y).
    static void draw(cairo_t* cairo, std::string_view text, const TextStyle& style, double x, double y);
    // Draws the text with its box centred on (x, y).
    static void drawCentred(cairo_t* cairo, std::string_view text, const TextStyle& style, double x, double y);
};

}  // namespace assetgen
