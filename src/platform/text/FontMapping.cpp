/*
 * Maps a font name to an installed family through an exact, case-insensitive lookup in
 * KNOWN_NAMES, passing unknown names through with commas replaced by spaces. familyList turns that
 * family into a Pango list by appending those of the Latin and CJK fallbacks it does not already
 * name. "Arial" gives "DejaVu Sans, WenQuanYi Micro Hei", and "My,Font" gives "My Font, DejaVu
 * Sans, WenQuanYi Micro Hei".
 */
#include "platform/text/FontMapping.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace platform {

namespace {

constexpr std::string_view SERIF_FAMILY = "DejaVu Serif";
constexpr std::string_view MONO_FAMILY = "DejaVu Sans Mono";

constexpr std::array<std::pair<std::string_view, std::string_view>, 27> KNOWN_NAMES = {{
    {"_sans", FontMapping::LATIN_FAMILY},
    {"sans", FontMapping::LATIN_FAMILY},
    {"sans-serif", FontMapping::LATIN_FAMILY},
    {"verdana", FontMapping::LATIN_FAMILY},
    {"arial", FontMapping::LATIN_FAMILY},
    {"arial unicode ms", FontMapping::LATIN_FAMILY},
    {"helvetica", FontMapping::LATIN_FAMILY},
    {"helvetica neue", FontMapping::LATIN_FAMILY},
    {"tahoma", FontMapping::LATIN_FAMILY},
    {"trebuchet ms", FontMapping::LATIN_FAMILY},
    {"_serif", SERIF_FAMILY},
    {"serif", SERIF_FAMILY},
    {"times new roman", SERIF_FAMILY},
    {"times", SERIF_FAMILY},
    {"georgia", SERIF_FAMILY},
    {"_typewriter", MONO_FAMILY},
    {"monospace", MONO_FAMILY},
    {"courier new", MONO_FAMILY},
    {"courier", MONO_FAMILY},
    {"sheiti", FontMapping::CJK_FAMILY},
    {"stheiti", FontMapping::CJK_FAMILY},
    {"heiti sc", FontMapping::CJK_FAMILY},
    {"pingfang sc", FontMapping::CJK_FAMILY},
    {"microsoft yahei", FontMapping::CJK_FAMILY},
    {"simhei", FontMapping::CJK_FAMILY},
    {"simsun", FontMapping::CJK_FAMILY},
    {"stsong", FontMapping::CJK_FAMILY},
}};

std::string lowerCase(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

}  // namespace

std::string FontMapping::familyFor(std::string_view fontName) {
    const std::string key = lowerCase(fontName);
    // An empty name falls back to the Latin family.
    if (key.empty()) return std::string(LATIN_FAMILY);
    const auto* known =
        std::find_if(KNOWN_NAMES.begin(), KNOWN_NAMES.end(), [&key](const auto& entry) { return entry.first == key; });
    if (known != KNOWN_NAMES.end()) return std::string(known->second);
    // A comma would split the name in a family list.
    std::string family(fontName);
    std::replace(family.begin(), family.end(), ',', ' ');
    return family;
}

std::string FontMapping::familyList(std::string_view fontName) {
    const std::string family = familyFor(fontName);
    std::string list = family;
    for (const std::string_view fallback : {LATIN_FAMILY, CJK_FAMILY}) {
        // Skips a fallback the family already is, so "SimHei" gives "WenQuanYi Micro Hei, DejaVu
        // Sans" with no repeat.
        if (family != fallback) list.append(", ").append(fallback);
    }
    return list;
}

}  // namespace platform
