#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testsupport {

using FormPairs = std::vector<std::pair<std::string, std::string>>;

// Reads an "application/x-www-form-urlencoded" body as the usual form decoders do, independently
// of the code under test: pairs split at "&", name and value at the first "=", "+" read as a
// space, "%XX" as its byte.
FormPairs decodeForm(std::string_view body);

}  // namespace testsupport
