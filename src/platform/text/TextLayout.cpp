/*
 * Lays text out with Pango for TextLayout, in one of two modes that update() picks. Each update
 * sets the font and paragraph options, repairs the UTF-8, reads HTML into plain text and styled
 * runs when asked, and installs one attribute list. The text is then either laid out and measured
 * whole, or indexed by its breaks, with the Pango layout holding only the lines needed at the
 * moment. In the second mode the text the layout holds is a cache, tracked by mShownFirst and
 * mShownLast: const calls such as width(), caretRectangle(), draw() and unknownGlyphCount() swap
 * other lines into it.
 */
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

// Bounds that keep sizes, wrap widths and leading within Pango's int units once multiplied by
// PANGO_SCALE (1024): 1.0e6 pixels becomes 1.024e9 units, under the int limit.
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
        // The context keeps its own reference to the font map, so this drops only the local one.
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

// Any other value, "justify" included, lays out from the left; justification is switched on
// separately in setFont().
PangoAlignment alignmentFor(const std::string& align) {
    if (align == "center") return PANGO_ALIGN_CENTER;
    if (align == "right") return PANGO_ALIGN_RIGHT;
    return PANGO_ALIGN_LEFT;
}

// Valid text is returned as it is; otherwise GLib's repaired copy is returned, with invalid
// sequences replaced.
std::string validUtf8(const std::string& text) {
    if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return text;
    gchar* repaired = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    std::string result(repaired);
    g_free(repaired);
    return result;
}

// NaN falls back to 12; everything else, infinities included, is clamped, so 0.5 becomes 1 and
// 2000 becomes 1000.
double clampedSize(double size) { return std::isnan(size) ? 12.0 : std::clamp(size, MIN_SIZE, MAX_SIZE); }

// Takes one 8-bit channel of 0xRRGGBB (shift 16 red, 8 green, 0 blue) and scales it to Pango's 16
// bits: 0xFF * 257 = 65535, 0x80 * 257 = 32896.
guint16 channel(std::uint32_t color, int shift) { return static_cast<guint16>(((color >> shift) & 0xFF) * 257); }

using AttributeList = std::unique_ptr<PangoAttrList, void (*)(PangoAttrList*)>;

// Gives the attribute the byte range [start, end) of the laid-out text; the list takes ownership
// of it.
void insert(PangoAttrList* list, PangoAttribute* attribute, std::size_t start, std::size_t end) {
    attribute->start_index = static_cast<guint>(start);
    attribute->end_index = static_cast<guint>(end);
    pango_attr_list_insert(list, attribute);
}

// Each set field of the run's style adds one attribute over the run's bytes. Unset or false fields
// add nothing, so the layout's font description stays in force there.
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

// The number of line breaks ("\n", "\r" or "\r\n") in the text.
std::size_t breakCount(const std::string& text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') ++count;
        // A '\r' counts only when no '\n' follows it, so "a\r\nb\rc\n" has 3 breaks.
        if (text[i] == '\r' && !(i + 1 < text.size() && text[i + 1] == '\n')) ++count;
    }
    return count;
}

}  // namespace

// Every layout is made on the shared context; the destructor releases only the layout.
TextLayout::TextLayout() : mLayout(pango_layout_new(sharedContext())) {}

TextLayout::~TextLayout() { g_object_unref(mLayout); }

void TextLayout::update(const std::string& text, const TextFormat& format, double wrapWidth, bool html) {
    // The font has to be set first, because startByLines() measures a line height with it.
    setFont(format, wrapWidth);
    const std::string valid = validUtf8(text);
    const std::optional<HtmlText> parsed =
        html ? std::optional<HtmlText>(std::in_place, valid, *format.size) : std::nullopt;
    mText = parsed ? parsed->plainText() : valid;
    setAttributes(format, parsed);
    const bool leftAligned = !format.align || *format.align == "left";
    // Only plain, unwrapped, left-aligned text with at least LINES_LAID_OUT_WHEN_DRAWN (200)
    // breaks, so at least 201 lines, is laid out by lines.
    mByLines = !parsed && wrapWidth <= 0.0 && leftAligned && breakCount(mText) >= LINES_LAID_OUT_WHEN_DRAWN;
    if (mByLines) {
        // The spacing is read back from the layout, so it is the leading as setFont() clamped it,
        // in pixels.
        startByLines(static_cast<double>(pango_layout_get_spacing(mLayout)) / PANGO_SCALE);
    } else {
        pango_layout_set_text(mLayout, mText.data(), static_cast<int>(mText.size()));
        measureWhole();
    }
}

void TextLayout::setFont(const TextFormat& format, double wrapWidth) {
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
    // Lines break between words and fall back to breaking between characters when one word is
    // wider than the width.
    pango_layout_set_wrap(mLayout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_width(mLayout,
                           wrapWidth > 0.0 ? static_cast<int>(std::min(wrapWidth, MAX_WRAP_WIDTH) * PANGO_SCALE) : -1);
    const double givenLeading = format.leading.value_or(0.0);
    // NaN leading becomes 0; negative leading, down to -1.0e4, draws lines closer together.
    const double leading = std::isnan(givenLeading) ? 0.0 : std::clamp(givenLeading, -MAX_LEADING, MAX_LEADING);
    pango_layout_set_spacing(mLayout, static_cast<int>(leading * PANGO_SCALE));
}

void TextLayout::setAttributes(const TextFormat& format, const std::optional<HtmlText>& parsed) {
    // A new list replaces the previous one on each update; the layout keeps its own reference, so
    // the unique_ptr releases only this one.
    const AttributeList attributes(pango_attr_list_new(), pango_attr_list_unref);
    // Attributes inserted without a range keep the default range, which covers the whole text; the
    // HTML runs then go in after them.
    pango_attr_list_insert(attributes.get(),
                           pango_attr_font_features_new(format.kerning.value_or(false) ? "kern 1" : "kern 0"));
    if (format.underline.value_or(false)) {
        pango_attr_list_insert(attributes.get(), pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    }
    if (parsed) {
        for (const HtmlText::Run& run : parsed->runs()) addStyle(attributes.get(), run);
    }
    pango_layout_set_attributes(mLayout, attributes.get());
}

void TextLayout::measureWhole() {
    PangoRectangle logical;
    pango_layout_get_extents(mLayout, nullptr, &logical);
    // Empty text measures 0 x 0 whatever Pango reports, while the line count below is taken from
    // Pango as it is.
    mWidth = mText.empty() ? 0.0 : static_cast<double>(logical.width) / PANGO_SCALE;
    mHeight = mText.empty() ? 0.0 : static_cast<double>(logical.height) / PANGO_SCALE;
    mLineCount = pango_layout_get_line_count(mLayout);
    measureLineTops();
}

void TextLayout::measureLineTops() {
    mLineTops.clear();
    // Guarded because the do-while reads the iterator's first line before it asks for the next.
    if (mText.empty()) return;
    PangoLayoutIter* line = pango_layout_get_iter(mLayout);
    do {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(line, nullptr, &logical);
        mLineTops.push_back(static_cast<double>(logical.y) / PANGO_SCALE);
    } while (pango_layout_iter_next_line(line));
    pango_layout_iter_free(line);
}

void TextLayout::startByLines(double spacing) {
    // Every line is as high as a line of the format's own font.
    pango_layout_set_text(mLayout, "X", 1);
    PangoRectangle logical;
    pango_layout_get_extents(mLayout, nullptr, &logical);
    mLineHeight = static_cast<double>(logical.height) / PANGO_SCALE;
    mPitch = mLineHeight + spacing;
    // Resetting the shown range to 0..0 makes the first showLines() call load real text in place
    // of "X".
    mShownFirst = mShownLast = 0;
    mMeasuredLines = 0;
    mWidth = 0.0;
    mLineStarts.assign(1, 0);
    mLineTops.assign(1, 0.0);
    indexLines(0);
}

void TextLayout::indexLines(std::size_t from) {
    for (std::size_t i = from; i < mText.size(); ++i) {
        const char c = mText[i];
        if (c != '\n' && c != '\r') continue;
        // In a "\r\n" pair the index moves onto the '\n', so the pair ends one line only.
        if (c == '\r' && i + 1 < mText.size() && mText[i + 1] == '\n') ++i;
        mLineStarts.push_back(i + 1);
        // The size before the push is the new line's index, so its top is index * pitch.
        mLineTops.push_back(static_cast<double>(mLineTops.size()) * mPitch);
    }
    mLineCount = static_cast<int>(mLineStarts.size());
    // The spacing after the last line is left out: 3 lines at pitch 20 with line height 16 give 60
    // - 4 = 56.
    mHeight = mLineCount * mPitch - (mPitch - mLineHeight);
}

bool TextLayout::append(std::string_view text) {
    if (!mByLines) return false;
    const std::string piece = validUtf8(std::string(text));
    std::size_t from = mText.size();
    // A '\r' at the end was already indexed as a break, so a '\n' opening the piece only moves the
    // next line's start and is not scanned again.
    if (!mText.empty() && mText.back() == '\r' && !piece.empty() && piece.front() == '\n') {
        // "\r" then "\n" make one break: the line after it starts a byte later.
        ++mLineStarts.back();
        ++from;
    }
    // Taken before indexing, because the piece extends this last line and may add lines after it.
    const std::size_t lastLine = mLineStarts.size() - 1;
    mText += piece;
    indexLines(from);
    // The line that was last may have grown.
    mMeasuredLines = std::min(mMeasuredLines, lastLine);
    // The shown range is exclusive at its end, so this holds when the layout holds the last line,
    // whose text is now stale; 0..0 forces the next showLines() to reload.
    if (mShownLast > lastLine) mShownFirst = mShownLast = 0;
    return true;
}

double TextLayout::width() const noexcept {
    if (!mByLines) return mWidth;
    // Each line not yet measured is put alone into the layout and its width folded into the
    // maximum. The first call after update() pays for every line; after an append, only for the
    // line that grew and the new ones.
    for (; mMeasuredLines < mLineStarts.size(); ++mMeasuredLines) {
        showLines(mMeasuredLines, mMeasuredLines + 1);
        PangoRectangle logical;
        pango_layout_get_extents(mLayout, nullptr, &logical);
        mWidth = std::max(mWidth, static_cast<double>(logical.width) / PANGO_SCALE);
    }
    return mWidth;
}

void TextLayout::showLines(std::size_t first, std::size_t last) const {
    if (first == mShownFirst && last == mShownLast) return;
    const std::size_t start = mLineStarts[first];
    // The range ends before the last line's break, so Pango gets no trailing empty line; `last`
    // must be greater than `first`.
    pango_layout_set_text(mLayout, mText.data() + start, static_cast<int>(lineEnd(last - 1) - start));
    mShownFirst = first;
    mShownLast = last;
}

std::size_t TextLayout::lineEnd(std::size_t line) const {
    const std::size_t start = mLineStarts[line];
    std::size_t end = line + 1 < mLineStarts.size() ? mLineStarts[line + 1] : mText.size();
    while (end > start && (mText[end - 1] == '\n' || mText[end - 1] == '\r')) --end;
    return end;
}

void TextLayout::layOutWhole() const {
    pango_layout_set_text(mLayout, mText.data(), static_cast<int>(mText.size()));
    // The layout now holds the whole text, so the shown range is reset and the next showLines()
    // loads lines again.
    mShownFirst = mShownLast = 0;
}

std::size_t TextLayout::lineOf(std::size_t offset) const {
    return static_cast<std::size_t>(std::upper_bound(mLineStarts.begin(), mLineStarts.end(), offset) -
                                    mLineStarts.begin()) -
           1;
}

int TextLayout::unknownGlyphCount() const {
    // By lines, glyphs are counted over the whole text, not just over the lines shown.
    if (mByLines) layOutWhole();
    return pango_layout_get_unknown_glyphs_count(mLayout);
}

Rectangle TextLayout::caretRectangle(std::size_t offset) const {
    offset = std::min(offset, mText.size());
    double top = 0.0;
    if (mByLines) {
        const std::size_t line = lineOf(offset);
        showLines(line, line + 1);
        // An offset on a line's break stands at the end of that line, and the offset becomes
        // relative to the line the layout now holds.
        offset = std::min(offset, lineEnd(line)) - mLineStarts[line];
        top = mLineTops[line];
    }
    PangoRectangle strong;
    pango_layout_get_cursor_pos(mLayout, static_cast<int>(offset), &strong, nullptr);
    return Rectangle(static_cast<double>(strong.x) / PANGO_SCALE, top + static_cast<double>(strong.y) / PANGO_SCALE,
                     0.0, static_cast<double>(strong.height) / PANGO_SCALE);
}

void TextLayout::draw(cairo_t* cairo, double x, double y) const {
    if (mByLines) {
        drawLinesInClip(cairo, x, y);
        return;
    }
    cairo_move_to(cairo, x, y);
    pango_cairo_show_layout(cairo, mLayout);
    // Clears the current point that cairo_move_to() left, so it does not carry into the caller's
    // later drawing.
    cairo_new_path(cairo);
}

void TextLayout::drawLinesInClip(cairo_t* cairo, double x, double y) const {
    double clipLeft = 0.0;
    double clipTop = 0.0;
    double clipRight = 0.0;
    double clipBottom = 0.0;
    cairo_clip_extents(cairo, &clipLeft, &clipTop, &clipRight, &clipBottom);
    const double lines = static_cast<double>(mLineStarts.size());
    const auto first = static_cast<std::size_t>(std::clamp(std::floor((clipTop - y) / mPitch), 0.0, lines));
    const auto last = static_cast<std::size_t>(
        std::clamp(std::ceil((clipBottom - y) / mPitch) + 1.0, static_cast<double>(first), lines));
    // Each line at its own place, so that lines of taller faces do not push the later ones down.
    for (std::size_t line = first; line < last; ++line) {
        showLines(line, line + 1);
        cairo_move_to(cairo, x, y + mLineTops[line]);
        pango_cairo_show_layout(cairo, mLayout);
    }
    cairo_new_path(cairo);
}

}  // namespace platform
