#pragma once

#include <string>
#include <string_view>

namespace platform {

// Which installed faces draw a font name given to a text field. The names the mobile runtime
// knows (Verdana, Arial, the generic "_sans", Chinese system faces, ...) are not installed here:
// Latin sans names map to DejaVu Sans, serif and typewriter names to DejaVu Serif and DejaVu Sans
// Mono, Chinese names to WenQuanYi Micro Hei; any other name is tried as it is. Every list ends
// with DejaVu Sans and WenQuanYi Micro Hei, so Latin text always has a face and Chinese characters
// fall back to the CJK face.
class FontMapping {
public:
    static constexpr std::string_view LATIN_FAMILY = "DejaVu Sans";
    static constexpr std::string_view CJK_FAMILY = "WenQuanYi Micro Hei";

    FontMapping() = delete;

    // The installed family a name stands for (letter case does not count), or the name itself.
    static std::string familyFor(std::string_view fontName);
    // A comma-separated family list for Pango: the family of the name, then the fallbacks.
    static std::string familyList(std::string_view fontName);
};

}  // namespace platform
