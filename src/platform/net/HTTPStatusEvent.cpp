/*
 * Builds the event from moved-in parts; header lookups go through findHeader over the headers in
 * the order they were received.
 */
#include "platform/net/HTTPStatusEvent.h"

#include <utility>

namespace platform {

HTTPStatusEvent::HTTPStatusEvent(std::string type, int status, std::vector<URLRequestHeader> responseHeaders,
                                 std::string responseURL)
    : NativeEvent(std::move(type)),
      mStatus(status),
      mResponseHeaders(std::move(responseHeaders)),
      mResponseURL(std::move(responseURL)) {}

std::optional<std::string> HTTPStatusEvent::header(std::string_view name) const {
    return findHeader(mResponseHeaders, name);
}

}  // namespace platform
