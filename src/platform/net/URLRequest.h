#pragma once

#include <string>
#include <utility>

#include "platform/net/URLRequestDefaults.h"

namespace platform {

// What a URLLoader fetches: the URL, and how long to wait for a connection and for the whole
// exchange (milliseconds; URLRequestDefaults at construction; used for http and https).
class URLRequest {
public:
    explicit URLRequest(std::string url = "")
        : mUrl(std::move(url)),
          mConnectTimeout(URLRequestDefaults::connectTimeout()),
          mTotalTimeout(URLRequestDefaults::totalTimeout()) {}

    const std::string& url() const noexcept { return mUrl; }
    void setUrl(std::string url) { mUrl = std::move(url); }

    double connectTimeout() const noexcept { return mConnectTimeout; }
    // RangeError for a value that is not a positive number.
    void setConnectTimeout(double milliseconds) { mConnectTimeout = URLRequestDefaults::checkedTimeout(milliseconds); }
    double totalTimeout() const noexcept { return mTotalTimeout; }
    void setTotalTimeout(double milliseconds) { mTotalTimeout = URLRequestDefaults::checkedTimeout(milliseconds); }

private:
    std::string mUrl;
    double mConnectTimeout;
    double mTotalTimeout;
};

}  // namespace platform
