#include "platform/text/TextLayout.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "platform/text/FontMapping.h"
#include "platform/text/HtmlText.h"

namespace platform {

namespace {

constexpr double MIN_SIZE = 1.0;
constexpr double MAX_SIZE = 1000.0;
constexpr double MAX_WRAP_WIDTH = 1.0e6;
constexpr double MAX_LEADING = 1.0e4;

// One Pango context for every layout, over a font map of its own, with device-independent
// metrics and grey antialiasing. It lives as long as the process: tearing fonts down at exit
// races with Pango's own font-loading thread.
PangoContext* sharedContext() {
    static PangoContext* const context = [] {
        PangoFontMap* fontMap = pango_cairo_font_map_new();
        PangoContext* made = pango_font_map_create_context(fontMap);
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

PangoAlignment alignmentFor(const std::string& align) {
    if (align == "center") return PANGO_ALIGN_CENTER;
    if (align == "right") return PANGO_ALIGN_RIGHT;
    return PANGO_ALIGN_LEFT;
}

std::string validUtf8(const std::string& text) {
    if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return text;
    gchar* repaired = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    std::string result(repaired);
    g_free(repaired);
    return result;
}

double clampedSize(double size) { return std::isnan(size) ? 12.0 : std::clamp(size, MIN_SIZE, MAX_SIZE); }

guint16 channel(std::uint32_t color, int shift) { return static_cast<guint16>(((color >> shift) & 0xFF) * 257); }

using AttributeList = std::unique_ptr<PangoAttrList, void (*)(PangoAttrList*)>;

void insert(PangoAttrList* list, PangoAttribute* attribute, std::size_t start, std::size_t end) {
    attribute->start_index = static_cast<guint>(start);
    attribute->end_index = static_cast<guint>(end);
    pango_attr_list_insert(list, attribute);
}

void addStyle(PangoAttrList* list, const HtmlText::Run& run) {
    const HtmlText::Style& style = run.style;
    if (style.font) {
        insert(list, pango_attr_family_new(FontMapping::familyList(*style.font).c_str()), run.start, run.end);
    }
    if (style.size) {
        insert(list, pango_attr_size_new_absolute(static_cast<int>(clampedSize(*style.size) * PANGO_SCALE)), run.start,
               run.end);
    }
    if (style.color) {
        const std::uint32_t color = *style.color;
        insert(list, pango_attr_foreground_new(channel(color, 16), channel(color, 8), channel(color, 0)), run.start,
               run.end);
    }
    if (style.bold) insert(list, pango_attr_weight_new(PANGO_WEIGHT_BOLD), run.start, run.end);
    if (style.italic) insert(list, pango_attr_style_new(PANGO_STYLE_ITALIC), run.start, run.end);
    if (style.underline) insert(list, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), run.start, run.end);
}

}  // namespace

TextLayout::TextLayout() : mLayout(pango_layout_new(sharedContext())) {}

TextLayout::~TextLayout() { g_object_unref(mLayout); }

void TextLayout::update(const std::string& text, const TextFormat& format, double wrapWidth, bool html) {
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, FontMapping::familyList(*format.font).c_str());
    pango_font_description_set_absolute_size(description, clampedSize(*format.size) * PANGO_SCALE);
    pango_font_description_set_weight(description, *format.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(description,
                                     format.italic.value_or(false) ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_layout_set_font_description(mLayout, description);
    pango_font_description_free(description);

    pango_layout_set_alignment(mLayout, alignmentFor(*format.align));
    pango_layout_set_justify(mLayout, *format.align == "justify");
    pango_layout_set_wrap(mLayout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_width(mLayout,
                           wrapWidth > 0.0 ? static_cast<int>(std::min(wrapWidth, MAX_WRAP_WIDTH) * PANGO_SCALE) : -1);
    const double givenLeading = format.leading.value_or(0.0);
    const double leading = std::isnan(givenLeading) ? 0.0 : std::clamp(givenLeading, -MAX_LEADING, MAX_LEADING);
    pango_layout_set_spacing(mLayout, static_cast<int>(leading * PANGO_SCALE));

    const std::string valid = validUtf8(text);
    const std::optional<HtmlText> parsed =
        html ? std::optional<HtmlText>(std::in_place, valid, *format.size) : std::nullopt;
    mText = parsed ? parsed->plainText() : valid;
    pango_layout_set_text(mLayout, mText.data(), static_cast<int>(mText.size()));

    const AttributeList attributes(pango_attr_list_new(), pango_attr_list_unref);
    pango_attr_list_insert(attributes.get(),
                           pango_attr_font_features_new(format.kerning.value_or(false) ? "kern 1" : "kern 0"));
    if (format.underline.value_or(false)) {
        pango_attr_list_insert(attributes.get(), pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    }
    if (parsed) {
        for (const HtmlText::Run& run : parsed->runs()) addStyle(attributes.get(), run);
    }
    pango_layout_set_attributes(mLayout, attributes.get());

    PangoRectangle logical;
    pango_layout_get_extents(mLayout, nullptr, &logical);
    mWidth = mText.empty() ? 0.0 : static_cast<double>(logical.width) / PANGO_SCALE;
    mHeight = mText.empty() ? 0.0 : static_cast<double>(logical.height) / PANGO_SCALE;
    mLineCount = pango_layout_get_line_count(mLayout);
    measureLineTops();
}

void TextLayout::measureLineTops() {
    mLineTops.clear();
    if (mText.empty()) return;
    PangoLayoutIter* line = pango_layout_get_iter(mLayout);
    do {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(line, nullptr, &logical);
        mLineTops.push_back(static_cast<double>(logical.y) / PANGO_SCALE);
    } while (pango_layout_iter_next_line(line));
    pango_layout_iter_free(line);
}

int TextLayout::unknownGlyphCount() const { return pango_layout_get_unknown_glyphs_count(mLayout); }

Rectangle TextLayout::caretRectangle(std::size_t offset) const {
    PangoRectangle strong;
    pango_layout_get_cursor_pos(mLayout, static_cast<int>(std::min(offset, mText.size())), &strong, nullptr);
    return Rectangle(static_cast<double>(strong.x) / PANGO_SCALE, static_cast<double>(strong.y) / PANGO_SCALE, 0.0,
                     static_cast<double>(strong.height) / PANGO_SCALE);
}

void TextLayout::draw(cairo_t* cairo, double x, double y) const {
    cairo_move_to(cairo, x, y);
    pango_cairo_show_layout(cairo, mLayout);
    cairo_new_path(cairo);
}

}  // namespace platform
