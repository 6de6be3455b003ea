#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// The runtime's TextFormat: character and paragraph settings of a TextField, each one unset
// unless given. Unset values fall back to the field's defaults (see TextField).
struct TextFormat {
    std::optional<std::string> font;
    std::optional<double> size;
    std::optional<std::uint32_t> color;
    std::optional<bool> bold;
    // One of TextFormatAlign's names.
    std::optional<std::string> align;
    std::optional<bool> italic;
    std::optional<bool> underline;
    // Whether the font's kerning pairs apply.
    std::optional<bool> kerning;
    // Extra space between lines, in pixels (negative values pull lines together).
    std::optional<double> leading;

    TextFormat() = default;
    explicit TextFormat(std::optional<std::string> fontName, std::optional<double> fontSize = std::nullopt,
                        std::optional<std::uint32_t> textColor = std::nullopt,
                        std::optional<bool> isBold = std::nullopt, std::optional<std::string> alignment = std::nullopt)
        : font(std::move(fontName)), size(fontSize), color(textColor), bold(isBold), align(std::move(alignment)) {}

    bool operator==(const TextFormat&) const = default;
};

}  // namespace platform
