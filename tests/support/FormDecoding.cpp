/*
 * Splits a form body into decoded name and value pairs: decodeForm cuts the body at each "&" and
 * each pair at its first "=", and decodeComponent turns "+" and "%XX" in each part into bytes.
 */
#include "support/FormDecoding.h"

#include <cstdlib>

namespace testsupport {

namespace {

std::string decodeComponent(std::string_view text) {
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            decoded += ' ';
        } else if (text[i] == '%' && i + 2 < text.size()) {
            decoded += static_cast<char>(std::strtol(std::string(text.substr(i + 1, 2)).c_str(), nullptr, 16));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

}  // namespace

FormPairs decodeForm(std::string_view body) {
    FormPairs pairs;
    while (!body.empty()) {
        const std::size_t end = body.find('&');
        const std::string_view pair = body.substr(0, end);
        const std::size_t equals = pair.find('=');
        // A pair without "=" gets an empty value, and "a&&b" gives an empty pair between "a" and
        // "b"; a trailing "&" adds no pair.
        pairs.emplace_back(decodeComponent(pair.substr(0, equals)),
                           equals == std::string_view::npos ? std::string() : decodeComponent(pair.substr(equals + 1)));
        if (end == std::string_view::npos) break;
        body.remove_prefix(end + 1);
    }
    return pairs;
}

}  // namespace testsupport
