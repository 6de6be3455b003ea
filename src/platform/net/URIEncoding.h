#pragma once

#include <string>
#include <string_view>

namespace platform {

// The script runtime's decodeURI: every "%XX" escape (a UTF-8 sequence for characters beyond
// ASCII) becomes its character, except escapes of the characters that separate the parts of a URI
// (";/?:@&=+$,#"), which stay escaped. Raises Error #1052 for a malformed escape or an invalid
// UTF-8 sequence.
std::string decodeURI(std::string_view uri);

// Decodes every well-formed "%XX" escape to its byte and leaves any other "%" as it is; turns
// the path of a URL, encoded or already passed through decodeURI, into file-system bytes.
std::string decodePercentEscapes(std::string_view text);

// Escapes a file-system path for use in a URL: every byte but the unreserved characters, "/" and
// the sub-delimiters "!$&'()*+,;=:@" becomes "%XX", so spaces, "%", "?", "#" and non-ASCII names
// survive the trip through a URL.
std::string encodePathForURL(std::string_view path);

// The script runtime's encodeURIComponent: every byte but ASCII letters, digits and "-_.!~*'()"
// becomes "%XX", so the text can stand as one value in a query.
std::string encodeURIComponent(std::string_view text);

}  // namespace platform
