/*
 * Makes player ids by hashing text. create builds a text from the current time, the device
 * description, a random number and the counter. fromText turns the SHA-1 hex digest of that text
 * into the grouped upper-case form.
 */
#include "services/save/GUID.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "platform/system/Capabilities.h"
#include "platform/util/Date.h"
#include "platform/util/NumberConversion.h"
#include "platform/util/RandomSource.h"
#include "services/save/Sha1.h"

namespace services {

double GUID::sCounter = 0;

std::string GUID::create() {
    const double random = platform::RandomSource::shared().next(platform::RandomSource::Stream::Ids) *
                          std::numeric_limits<double>::max();
    const std::string text = platform::numberToString(platform::Date().getTime()) +
                             platform::Capabilities::serverString() + platform::numberToString(random) +
                             platform::numberToString(sCounter);
    // The counter rises after each use, so two ids made in the same millisecond still hash
    // different texts.
    ++sCounter;
    return fromText(text);
}

std::string GUID::fromText(std::string_view text) {
    std::string digits = calculate(text);
    std::transform(digits.begin(), digits.end(), digits.begin(),
                   [](unsigned char digit) { return static_cast<char>(std::toupper(digit)); });
    // Only the first 32 of the digest's 40 hex digits are used, cut after 8, 12, 16 and 20 digits
    // with four dashes between them, giving 36 characters.
    return digits.substr(0, 8) + "-" + digits.substr(8, 4) + "-" + digits.substr(12, 4) + "-" + digits.substr(16, 4) +
           "-" + digits.substr(20, 12);
}

std::string GUID::calculate(std::string_view text) { return Sha1::hexDigest(text); }

}  // namespace services
