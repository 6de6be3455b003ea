#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/net/URLRequestDefaults.h"
#include "platform/net/URLVariables.h"

namespace platform {

// What a URLLoader fetches: the URL, the method, for a POST the form variables sent as its body
// and their content type, and how long to wait for a connection and for the whole exchange
// (milliseconds; URLRequestDefaults at construction; used for http and https), and how much of an
// HTTP reply's body may be kept. A GET sends no body.
class URLRequest {
public:
    static constexpr const char* FORM_CONTENT_TYPE = "application/x-www-form-urlencoded";
    static constexpr std::size_t NO_REPLY_LIMIT = std::numeric_limits<std::size_t>::max();

    explicit URLRequest(std::string url = "")
        : mUrl(std::move(url)),
          mConnectTimeout(URLRequestDefaults::connectTimeout()),
          mTotalTimeout(URLRequestDefaults::totalTimeout()) {}

    const std::string& url() const noexcept { return mUrl; }
    void setUrl(std::string url) { mUrl = std::move(url); }

    // URLRequestMethod::GET (the default) or POST.
    const std::string& method() const noexcept { return mMethod; }
    // ArgumentError for any other method.
    void setMethod(std::string_view method);

    const std::optional<URLVariables>& data() const noexcept { return mData; }
    void setData(URLVariables data) { mData = std::move(data); }

    // FORM_CONTENT_TYPE until set.
    const std::string& contentType() const noexcept { return mContentType; }
    void setContentType(std::string contentType) { mContentType = std::move(contentType); }

    // The bytes a POST sends: the data's form encoding (empty without data).
    std::string body() const { return mData ? mData->toString() : std::string(); }

    double connectTimeout() const noexcept { return mConnectTimeout; }
    // RangeError for a value that is not a positive number.
    void setConnectTimeout(double milliseconds) { mConnectTimeout = URLRequestDefaults::checkedTimeout(milliseconds); }
    double totalTimeout() const noexcept { return mTotalTimeout; }
    void setTotalTimeout(double milliseconds) { mTotalTimeout = URLRequestDefaults::checkedTimeout(milliseconds); }

    // The most bytes of an HTTP reply's body the load keeps (NO_REPLY_LIMIT until set): a longer
    // body ends the exchange at once and fails the load.
    std::size_t replyLimit() const noexcept { return mReplyLimit; }
    void setReplyLimit(std::size_t bytes) noexcept { mReplyLimit = bytes; }
    // Whether nobody reads an HTTP reply's body (false until set): the exchange then ends as soon
    // as the final headers are in, without receiving any of the body, and a 2xx reply completes the
    // load with an empty body.
    bool dropsReply() const noexcept { return mDropsReply; }
    void setDropsReply(bool drops) noexcept { mDropsReply = drops; }

private:
    std::string mUrl;
    std::string mMethod = "GET";
    std::optional<URLVariables> mData;
    std::string mContentType = FORM_CONTENT_TYPE;
    double mConnectTimeout;
    double mTotalTimeout;
    std::size_t mReplyLimit = NO_REPLY_LIMIT;
    bool mDropsReply = false;
};

}  // namespace platform
