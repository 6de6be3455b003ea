#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/URLRequestHeader.h"
#include "platform/util/NativeEvent.h"

namespace platform {

// The status and headers of an HTTP response, raised once the response's headers are in (after
// any interim 1xx responses), before its body is reported.
class HTTPStatusEvent : public NativeEvent {
public:
    static constexpr const char* HTTP_RESPONSE_STATUS = "httpResponseStatus";

    HTTPStatusEvent(std::string type, int status, std::vector<URLRequestHeader> responseHeaders,
                    std::string responseURL);

    int status() const noexcept { return mStatus; }
    // In the order the server sent them.
    const std::vector<URLRequestHeader>& responseHeaders() const noexcept { return mResponseHeaders; }
    // The URL that answered.
    const std::string& responseURL() const noexcept { return mResponseURL; }

    // The value of the first header of that name, compared without regard to case.
    std::optional<std::string> header(std::string_view name) const;

private:
    int mStatus;
    std::vector<URLRequestHeader> mResponseHeaders;
    std::string mResponseURL;
};

}  // namespace platform
