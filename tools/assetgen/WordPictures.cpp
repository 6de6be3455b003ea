/*
 * Turns the word list into pictures. draw hands each child element, in document order, to the
 * drawer for its kind, and each drawer loops over LOCALES, so every entry appends a Chinese
 * picture and then an English one. Attributes are read through required and number, which throw
 * for a missing or empty value, so a bad entry stops the run with the pictures made so far already
 * in the vector. Each canvas is sized from TextPainter measurements plus MARGIN, and the text is
 * drawn inside that margin.
 */
#include "assetgen/WordPictures.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "assetgen/Canvas.h"
#include "assetgen/Decorations.h"
#include "assetgen/Palette.h"
#include "assetgen/TextPainter.h"
#include "platform/util/XmlDocument.h"

namespace assetgen {

namespace {

constexpr double MARGIN = 2.0;  // points of clear space around each word

struct Locale {
    bool chinese;
    const char* attribute;  // the text attribute of the word list
    const char* suffix;     // the texture name's locale suffix
};
// Chinese comes first with an empty suffix, so its picture keeps the bare name and is appended
// before the English one.
constexpr Locale LOCALES[] = {{true, "zh", ""}, {false, "en", "_en"}};

std::string required(const platform::XmlElement& element, std::string_view attribute) {
    const auto value = element.attribute(attribute);
    // An empty value counts as missing.
    if (!value || value->empty()) {
        throw std::invalid_argument("word list: <" + std::string(element.name()) + "> needs " + std::string(attribute));
    }
    return std::string(*value);
}

double number(const platform::XmlElement& element, std::string_view attribute) {
    // std::stod throws std::invalid_argument for a value that does not start with a number.
    return std::stod(required(element, attribute));
}

TextStyle styleNamed(std::string_view style, double size, bool chinese) {
    using namespace palette;
    // Outline widths scale with the size: a banner of size 30 gets a 6-point outline.
    if (style == "banner") return TextStyle{chinese, size, true, WHITE, CRYSTAL_DARK, size * 0.2};
    if (style == "title") return TextStyle{chinese, size, true, WHITE, INK, size * 0.16};
    // A label's outline width is 0, so drawAt draws no outline.
    if (style == "label") return TextStyle{chinese, size, true, INK, WHITE.withAlpha(0.0), 0.0};
    if (style == "tier_label") return TextStyle{chinese, size, true, INK, WHITE, size * 0.18};
    if (style == "button") return TextStyle{chinese, size, true, WHITE, GOLD_DARK, size * 0.18};
    throw std::invalid_argument("word list: unknown style " + std::string(style));
}

Picture textPicture(std::string name, std::string_view text, const TextStyle& style) {
    const TextBox box = TextPainter::measure(text, style);
    // Example: a box of 50 by 20 points gives a 54 by 24 canvas, and drawing at (MARGIN, MARGIN)
    // puts the box just inside the margin.
    Canvas canvas = Canvas::points(box.width + 2.0 * MARGIN, box.height + 2.0 * MARGIN);
    TextPainter::draw(canvas.context(), text, style, MARGIN, MARGIN);
    return Picture{std::move(name), canvas.finish()};
}

void drawWord(const platform::XmlElement& word, std::vector<Picture>& pictures) {
    for (const Locale& locale : LOCALES) {
        // Both locales share the style and size; only the face chosen by chinese differs.
        const TextStyle style = styleNamed(required(word, "style"), number(word, "size"), locale.chinese);
        pictures.push_back(textPicture(required(word, "name") + locale.suffix, required(word, locale.attribute), style));
    }
}

// "before|after" on one baseline around a gap of `gap` points whose centre lies `shift` points
// right of the picture's centre: the picture is made just wide enough on both sides of the gap.
Picture gappedPicture(std::string name, std::string_view text, double gap, double shift, const TextStyle& style) {
    // Only the first '|' splits the text; any later one stays in the after part.
    const std::size_t bar = text.find('|');
    if (bar == std::string_view::npos) throw std::invalid_argument("word list: gapped text needs '|': " + name);
    const std::string_view before = text.substr(0, bar);
    const std::string_view after = text.substr(bar + 1);
    const TextMetrics left = TextPainter::metrics(before, style);
    const TextMetrics right = TextPainter::metrics(after, style);
    // pad covers the half of the outline that lies outside the ink, plus the margin.
    const double pad = style.outlineWidth / 2.0 + MARGIN;
    // Both parts are drawn from the same origin height, so spanning from the higher ink top to the
    // lower ink bottom keeps them on one baseline.
    const double inkTop = std::min(left.inkY, right.inkY);
    const double inkBottom = std::max(left.inkY + left.inkHeight, right.inkY + right.inkHeight);
    // Each side needs its ink plus half the gap, less or more the shift, and the wider side sets
    // the half-width. Example: left ink 40, right ink 20, gap 10, shift 5 and pad 2 give max(40,
    // 30) + 2 = 42, a canvas 84 wide.
    const double halfWidth =
        std::max(left.inkWidth + gap / 2.0 - shift, right.inkWidth + gap / 2.0 + shift) + pad;
    Canvas canvas = Canvas::points(2.0 * halfWidth, inkBottom - inkTop + 2.0 * pad);
    const double gapCentre = canvas.width() / 2.0 + shift;
    const double originY = pad - inkTop;
    // The before text's ink ends at the gap's left edge: in the example gapCentre is 47, so that
    // edge is at 42 and the ink starts at 2, the pad.
    TextPainter::drawAt(canvas.context(), before, style, gapCentre - gap / 2.0 - left.inkX - left.inkWidth, originY);
    // The after text's ink starts at the gap's right edge, at 52 in the example.
    TextPainter::drawAt(canvas.context(), after, style, gapCentre + gap / 2.0 - right.inkX, originY);
    return Picture{std::move(name), canvas.finish()};
}

void drawGapped(const platform::XmlElement& word, std::vector<Picture>& pictures) {
    for (const Locale& locale : LOCALES) {
        const TextStyle style = styleNamed("label", number(word, "size"), locale.chinese);
        const double shift = number(word, locale.chinese ? "zhShift" : "enShift");
        pictures.push_back(gappedPicture(required(word, "name") + locale.suffix, required(word, locale.attribute),
                                         number(word, "gap"), shift, style));
    }
}

std::string frameSuffix(int frame) {
    std::string digits = std::to_string(frame);
    // Zero-pads to four digits: 7 gives "0007", while a number of five or more digits is left as
    // it is.
    return std::string(4 - std::min<std::size_t>(4, digits.size()), '0') + digits;
}

void drawTiers(const platform::XmlElement& tiers, std::vector<Picture>& pictures) {
    int frame = 0;
    // Frames are numbered from 1 in the order the tiers appear.
    for (const platform::XmlElement tier : tiers.children("tier")) {
        ++frame;
        // Colours are read as hexadecimal with std::stoul, which throws for a value with no
        // leading hex digit.
        const Colour fill = Colour::hex(static_cast<std::uint32_t>(std::stoul(required(tier, "fill"), nullptr, 16)));
        const Colour outline =
            Colour::hex(static_cast<std::uint32_t>(std::stoul(required(tier, "outline"), nullptr, 16)));
        for (const Locale& locale : LOCALES) {
            const double size = number(tiers, "size");
            const TextStyle style{locale.chinese, size, true, fill, outline, size * 0.2};
            // Example: name "rank" for the third tier in English gives "rank_en0003".
            pictures.push_back(textPicture(required(tiers, "name") + locale.suffix + frameSuffix(frame),
                                           required(tier, locale.attribute), style));
        }
    }
}

void drawLogo(const platform::XmlElement& logo, std::vector<Picture>& pictures) {
    constexpr double emblem = 70.0;
    for (const Locale& locale : LOCALES) {
        // English text is drawn at 0.66 of the given size.
        const double size = number(logo, "size") * (locale.chinese ? 1.0 : 0.66);
        const TextStyle style{locale.chinese, size, true, palette::WHITE, palette::CRYSTAL_DARK, size * 0.16};
        const std::string text = required(logo, locale.attribute);
        const TextBox box = TextPainter::measure(text, style);
        // The canvas is at least emblem * 1.6 = 112 points plus margins wide, and wider when the
        // text needs it; its height stacks the emblem's 70 points over the text.
        Canvas canvas = Canvas::points(std::max(box.width, emblem * 1.6) + 2.0 * MARGIN,
                                       emblem + box.height + 2.0 * MARGIN);
        Decorations::crystalCluster(canvas.context(), canvas.width() / 2.0, MARGIN + emblem - 6.0, emblem);
        // Centres the text's box horizontally, with its top at the bottom of the emblem area.
        TextPainter::draw(canvas.context(), text, style, (canvas.width() - box.width) / 2.0, MARGIN + emblem);
        pictures.push_back(Picture{required(logo, "name") + locale.suffix, canvas.finish()});
    }
}

}  // namespace

void WordPictures::draw(const platform::XmlElement& words, std::vector<Picture>& pictures) {
    // An unknown element throws, and the pictures already appended stay in the vector.
    for (const platform::XmlElement element : words.children()) {
        const std::string_view kind = element.name();
        if (kind == "word") {
            drawWord(element, pictures);
        } else if (kind == "gapped") {
            drawGapped(element, pictures);
        } else if (kind == "tiers") {
            drawTiers(element, pictures);
        } else if (kind == "logo") {
            drawLogo(element, pictures);
        } else {
            throw std::invalid_argument("word list: unknown element <" + std::string(kind) + ">");
        }
    }
}

}  // namespace assetgen
