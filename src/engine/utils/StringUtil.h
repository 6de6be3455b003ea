#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/util/Value.h"

namespace vovuvuzo {

// Replaces the placeholders "{0}", "{1}", ... by the texts of the arguments, one index after the
// other, each globally. Because every pass works on the result of the previous ones, an argument
// text holding a placeholder of a later index is replaced again when that index comes
// ("{0}{1}" with "{1}" and "z" gives "zz"); a placeholder without an argument stays.
std::string formatString(std::string_view format, std::span<const std::string> arguments);

// As above, each argument converted to text by the script runtime's rules (texts as they are,
// Booleans "true"/"false", numbers as the runtime prints them).
template <class... Args>
std::string formatString(std::string_view format, const Args&... arguments) {
    const std::vector<std::string> texts{platform::Value(arguments).toString()...};
    return formatString(format, std::span<const std::string>(texts));
}

// The pieces between the separators, as the runtime's String.split with a one-character separator:
// n separators give n + 1 pieces, empty ones included ("a//b/" gives "a", "", "b", ""). The pieces
// point into the text.
std::vector<std::string_view> splitString(std::string_view text, char separator);

// A copy of the text that shares no storage with it.
std::string cleanMasterString(std::string_view text);
// A null text gives "null", as the runtime converts it.
std::string cleanMasterString(const char* text);

}  // namespace vovuvuzo
