#include "engine/utils/StringUtil.h"

namespace vovuvuzo {

namespace {

// Every occurrence of `placeholder` in `text` replaced by `replacement`, scanning left to right;
// inserted text is not scanned again within the same pass.
std::string replaceAll(std::string_view text, std::string_view placeholder, std::string_view replacement) {
    std::string result;
    result.reserve(text.size());
    std::size_t start = 0;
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
        text = replaceAll(text, "{" + std::to_string(index) + "}", arguments[index]);
    }
    return text;
}

std::string cleanMasterString(std::string_view text) { return std::string(text); }

std::string cleanMasterString(const char* text) { return text ? std::string(text) : std::string("null"); }

}  // namespace vovuvuzo
