/*
 * Derives a locale's region from its tag. The tag is split on '-' or '_', and its second and third
 * subtags are searched for a region. Failing that, the language's usual region is looked up in a
 * short table, with case normalised on both paths.
 */
#include "platform/system/LocaleID.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 5> USUAL_REGIONS{{
    {"en", "US"}, {"zh", "CN"}, {"ja", "JP"}, {"de", "DE"}, {"fr", "FR"}}};

std::vector<std::string_view> subtags(std::string_view tag) {
    std::vector<std::string_view> parts;
    while (!tag.empty()) {
        // Every separator makes a piece, so "en--US" gives {"en", "", "US"}; an empty subtag never
        // passes isRegion.
        const std::size_t end = tag.find_first_of("-_");
        parts.push_back(tag.substr(0, end));
        if (end == std::string_view::npos) break;
        tag.remove_prefix(end + 1);
    }
    return parts;
}

bool allOf(std::string_view text, int (*test)(int)) {
    return std::all_of(text.begin(), text.end(), [test](char c) { return test(static_cast<unsigned char>(c)) != 0; });
}

bool isRegion(std::string_view subtag) {
    // A four-letter script such as "Hans" is neither form, so "zh-Hans-CN" gives "CN".
    return (subtag.size() == 2 && allOf(subtag, std::isalpha)) || (subtag.size() == 3 && allOf(subtag, std::isdigit));
}

std::string upperCase(std::string_view text) {
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper;
}

std::string lowerCase(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

}  // namespace

// The region follows the language and an optional script; later subtags (variants, extensions)
// are not regions.
std::string LocaleID::getRegion() const {
    const std::vector<std::string_view> parts = subtags(mName);
    if (parts.empty()) return {};
    // Only parts 1 and 2 are checked: in "en-Latn-a-GB" the "GB" at part 3 is ignored and the
    // table gives "US".
    for (std::size_t i = 1; i < std::min<std::size_t>(parts.size(), 3); ++i) {
        if (isRegion(parts[i])) return upperCase(parts[i]);
    }
    // Lower-casing lets "EN" match the table; a language not listed, such as "pt", gives an empty
    // region.
    const std::string language = lowerCase(parts.front());
    for (const auto& [known, region] : USUAL_REGIONS) {
        if (language == known) return std::string(region);
    }
    return {};
}

}  // namespace platform
