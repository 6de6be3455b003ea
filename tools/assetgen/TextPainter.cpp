/*
 * Lays out and draws one line of text with Pango on cairo. Each public call builds a fresh layout
 * through createLayout with hinting switched off, so measuring on a one-pixel scratch surface
 * gives the same extents as drawing on any canvas. metrics reads the ink and logical extents, and
 * measure widens the ink box by the outline. draw and drawCentred turn a box position into a
 * layout origin for drawAt, which strokes the outline and fills the same glyph path.
 */
#include "assetgen/TextPainter.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <memory>
#include <string>

#include "platform/text/FontMapping.h"

namespace assetgen {

namespace {

// Releases the layout's reference when a LayoutPtr goes out of scope, also when a later step
// throws.
struct LayoutDeleter {
    void operator()(PangoLayout* layout) const { g_object_unref(layout); }
};
using LayoutPtr = std::unique_ptr<PangoLayout, LayoutDeleter>;

// Grey antialiasing and no hinting: glyph shapes and advances do not depend on the target's scale
// or on the machine's font settings.
void useUnhintedFonts(PangoLayout* layout) {
    cairo_font_options_t* const options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(pango_layout_get_context(layout), options);
    cairo_font_options_destroy(options);
    // The layout must be told its context's font options changed before it lays out text with
    // them.
    pango_layout_context_changed(layout);
}

LayoutPtr createLayout(cairo_t* cairo, std::string_view text, const TextStyle& style) {
    LayoutPtr layout(pango_cairo_create_layout(cairo));
    useUnhintedFonts(layout.get());
    PangoFontDescription* const font = pango_font_description_new();
    const std::string_view family = style.chinese ? platform::FontMapping::CJK_FAMILY
                                                  : platform::FontMapping::LATIN_FAMILY;
    pango_font_description_set_family(font, std::string(family).c_str());
    pango_font_description_set_weight(font, style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    // The absolute size is in device units; at scale 1 a size of 20 becomes 20 * PANGO_SCALE Pango
    // units.
    pango_font_description_set_absolute_size(font, style.size * PANGO_SCALE);
    pango_layout_set_font_description(layout.get(), font);
    pango_font_description_free(font);
    // Passing the length explicitly means the view need not end in a null character.
    pango_layout_set_text(layout.get(), text.data(), static_cast<int>(text.size()));
    return layout;
}

// Pango units to points, for example 10240 / 1024 = 10.0.
double points(int pangoUnits) { return static_cast<double>(pangoUnits) / PANGO_SCALE; }

TextMetrics metricsOf(PangoLayout* layout) {
    PangoRectangle ink;
    PangoRectangle logical;
    pango_layout_get_extents(layout, &ink, &logical);
    // The ink box is what the glyphs cover, relative to the layout origin; advance and lineHeight
    // come from the logical box, which includes the font's spacing.
    return TextMetrics{points(ink.x),          points(ink.y),           points(ink.width),
                       points(ink.height),     points(logical.width),   points(logical.height),
                       points(pango_layout_get_baseline(layout))};
}

// A context of one pixel at scale 1, for measuring.
struct ScratchContext {
    // Measuring needs only a context; with hinting off, the surface's size does not change the
    // extents.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cairo = cairo_create(surface);
    ~ScratchContext() {
        cairo_destroy(cairo);
        cairo_surface_destroy(surface);
    }
};

}  // namespace

TextMetrics TextPainter::metrics(std::string_view text, const TextStyle& style) {
    const ScratchContext scratch;
    return metricsOf(createLayout(scratch.cairo, text, style).get());
}

TextBox TextPainter::measure(std::string_view text, const TextStyle& style) {
    const TextMetrics line = metrics(text, style);
    // The outline width is added once because half of it lies outside the ink on each side.
    return TextBox{line.inkWidth + style.outlineWidth, line.inkHeight + style.outlineWidth};
}

void TextPainter::draw(cairo_t* cairo, std::string_view text, const TextStyle& style, double x, double y) {
    const TextMetrics line = metrics(text, style);
    // Shifts the origin so that the ink sits half an outline inside (x, y): with outlineWidth 4,
    // inkX 1.5 and inkY 6, drawAt gets (x + 0.5, y - 4), which puts the ink's left edge at x + 2.
    drawAt(cairo, text, style, x + style.outlineWidth / 2.0 - line.inkX, y + style.outlineWidth / 2.0 - line.inkY);
}

void TextPainter::drawAt(cairo_t* cairo, std::string_view text, const TextStyle& style, double x, double y) {
    const LayoutPtr layout = createLayout(cairo, text, style);
    // save and restore keep the source, line width and join from leaking into the caller's
    // context.
    cairo_save(cairo);
    cairo_move_to(cairo, x, y);
    pango_cairo_layout_path(cairo, layout.get());
    // With a zero width the stroke is skipped, so only the fill is drawn.
    if (style.outlineWidth > 0.0) {
        cairo_set_source_rgba(cairo, style.outline.red, style.outline.green, style.outline.blue, style.outline.alpha);
        cairo_set_line_width(cairo, style.outlineWidth);
        cairo_set_line_join(cairo, CAIRO_LINE_JOIN_ROUND);
        // Preserving the path lets the fill reuse it, and the fill then covers the inner half of
        // the outline.
        cairo_stroke_preserve(cairo);
    }
    cairo_set_source_rgba(cairo, style.fill.red, style.fill.green, style.fill.blue, style.fill.alpha);
    cairo_fill(cairo);
    cairo_restore(cairo);
}

void TextPainter::drawCentred(cairo_t* cairo, std::string_view text, const TextStyle& style, double x, double y) {
    const TextBox box = measure(text, style);
    // The box includes the outline, so the outlined text as a whole is centred.
    draw(cairo, text, style, x - box.width / 2.0, y - box.height / 2.0);
}

}  // namespace assetgen
