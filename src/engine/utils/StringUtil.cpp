/*
 * Text helpers that follow the script runtime's rules. formatString fills numbered placeholders by
 * running replaceAll once per argument index, each pass on the output of the one before.
 * splitString cuts text at a single-character separator. cleanMasterString copies text into a new
 * string.
 */
#include "engine/utils/StringUtil.h"

namespace vovuvuzo {

namespace {

// Every occurrence of `placeholder` in `text` replaced by `replacement`, scanning left to right;
// inserted text is not scanned again within the same pass.
std::string replaceAll(std::string_view text, std::string_view placeholder, std::string_view replacement) {
    std::string result;
    result.reserve(text.size());
    std::size_t start = 0;
    // The search resumes at `start`, just past the last match in `text`, so replacements written
    // into `result` are never searched again: "a{0}b{0}" with "x" finds 1 then 5 and gives "axbx".
    for (std::size_t found = text.find(placeholder); found != std::string_view::npos;
         found = text.find(placeholder, start)) {
        result.append(text.substr(start, found - start)).append(replacement);
        start = found + placeholder.size();
    }
    result.append(text.substr(start));
    return result;
}

}  // namespace

std::string formatString(std::string_view format, std::span<const std::string> arguments) {
    std::string text(format);
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        // The closing brace keeps indices apart: "{1}" does not match inside "{10}".
        text = replaceAll(text, "{" + std::to_string(index) + "}", arguments[index]);
    }
    return text;
}

std::vector<std::string_view> splitString(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(separator, start);
        // Empty text, or text after a trailing separator, still gives one empty piece.
        if (end == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, end - start));
        // Adding one skips the separator itself.
        start = end + 1;
    }
}

std::string cleanMasterString(std::string_view text) { return std::string(text); }

// Guards the null case, which std::string cannot be built from.
std::string cleanMasterString(const char* text) { return text ? std::string(text) : std::string("null"); }

}  // namespace vovuvuzo
