/*
 * Lays text out with Pango in a single format, measures it and draws it through Cairo. Pango works
 * in units of PANGO_SCALE per pixel, so sizes are scaled on the way in and divided back on the way
 * out. Every TextLayout owns one PangoLayout made on the shared context. update sets font,
 * alignment, wrap and text together and refreshes the cached measures, so width, height and
 * lineCount describe the last update only.
 */
#include "platform/display/TextLayout.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// One Pango context for every layout, over a font map of its own, with device-independent
// metrics and grey antialiasing. It lives as long as the process: tearing fonts down at exit
// races with Pango's own font-loading thread.
PangoContext* sharedContext() {
    static PangoContext* const context = [] {
        PangoFontMap* fontMap = pango_cairo_font_map_new();
        PangoContext* made = pango_font_map_create_context(fontMap);
        // The context keeps the font map it was made from, so releasing this reference leaves the
        // map alive as long as the context.
        g_object_unref(fontMap);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(made, options);
        cairo_font_options_destroy(options);
        return made;
    }();
    return context;
}

// Only the runtime's three generic names are mapped; any other name goes to fontconfig unchanged.
std::string familyFor(const std::string& font) {
    if (font == "_sans") return "sans-serif";
    if (font == "_serif") return "serif";
    if (font == "_typewriter") return "monospace";
    return font;
}

// "justify" lands on left here; update then turns Pango's justification on for it.
PangoAlignment alignmentFor(const std::string& align) {
    if (align == "center") return PANGO_ALIGN_CENTER;
    if (align == "right") return PANGO_ALIGN_RIGHT;
    return PANGO_ALIGN_LEFT;
}

// Valid text comes back as is; otherwise g_utf8_make_valid returns a repaired copy, which is
// copied into the result and freed.
std::string validUtf8(const std::string& text) {
    if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return text;
    gchar* repaired = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    std::string result(repaired);
    g_free(repaired);
    return result;
}

}  // namespace

TextLayout::TextLayout() : mLayout(pango_layout_new(sharedContext())) {}

TextLayout::~TextLayout() { g_object_unref(mLayout); }

void TextLayout::update(const std::string& text, const TextFormat& format, double wrapWidth) {
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, familyFor(*format.font).c_str());
    // A NaN size falls back to 12; others are clamped to 1..1000, so 0.5 becomes 1 and 5000
    // becomes 1000. The size is absolute, in pixels.
    const double size = std::isnan(*format.size) ? 12.0 : std::clamp(*format.size, 1.0, 1000.0);
    pango_font_description_set_absolute_size(description, size * PANGO_SCALE);
    pango_font_description_set_weight(description, *format.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_layout_set_font_description(mLayout, description);
    pango_font_description_free(description);

    pango_layout_set_alignment(mLayout, alignmentFor(*format.align));
    pango_layout_set_justify(mLayout, *format.align == "justify");
    // Lines break between words, and inside a word only when the word alone is wider than the
    // line.
    pango_layout_set_wrap(mLayout, PANGO_WRAP_WORD_CHAR);
    // -1 turns wrapping off. The width is capped at 1e6 pixels so the product stays within int; a
    // width of 96 gives 96 * 1024 = 98304 Pango units.
    pango_layout_set_width(mLayout, wrapWidth > 0.0 ? static_cast<int>(std::min(wrapWidth, 1.0e6) * PANGO_SCALE) : -1);
    const std::string valid = validUtf8(text);
    pango_layout_set_text(mLayout, valid.data(), static_cast<int>(valid.size()));

    PangoRectangle logical;
    pango_layout_get_extents(mLayout, nullptr, &logical);
    // Empty text measures 0 by 0 rather than the height of one empty line.
    mWidth = text.empty() ? 0.0 : static_cast<double>(logical.width) / PANGO_SCALE;
    mHeight = text.empty() ? 0.0 : static_cast<double>(logical.height) / PANGO_SCALE;
    mLineCount = pango_layout_get_line_count(mLayout);
}

int TextLayout::unknownGlyphCount() const { return pango_layout_get_unknown_glyphs_count(mLayout); }

void TextLayout::draw(cairo_t* cairo, double x, double y) const {
    cairo_move_to(cairo, x, y);
    pango_cairo_show_layout(cairo, mLayout);
    // Clears the current point set by cairo_move_to, so later drawing on this context does not
    // start from it.
    cairo_new_path(cairo);
}

}  // namespace platform
