/*
 * Checks the scheme of the request's address and hands http and https addresses to the installed
 * URLOpener. Any other address is traced and its failure posted.
 */
#include "platform/net/navigateToURL.h"

#include <string>
#include <utility>

#include "platform/app/MainLoop.h"
#include "platform/app/Trace.h"
#include "platform/net/URLOpener.h"

namespace platform {

namespace {

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char character = text[i];
        if (character >= 'A' && character <= 'Z') character = static_cast<char>(character - 'A' + 'a');
        if (character != prefix[i]) return false;
    }
    return true;
}

}  // namespace

void navigateToURL(const URLRequest& request, std::string_view /*window*/, URLOpener::Failure onFailure) {
    const std::string& url = request.url();
    if (!startsWithIgnoringCase(url, "http://") && !startsWithIgnoringCase(url, "https://")) {
        trace("[navigateToURL] only http and https addresses are opened: " + url);
        // Posting the failure delivers it on a later turn, as a failure from the opener would be.
        if (onFailure) MainLoop::post(std::move(onFailure));
        return;
    }
    URLOpener::current().open(url, std::move(onFailure));
}

}  // namespace platform
