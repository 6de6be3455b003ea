/*
 * Builds a POST request carrying the form fields, timeout and reply policy, starts a text loader
 * on it and hands the loader back. Any std::exception while building or starting yields null
 * instead.
 */
#include "services/analytics/FormPost.h"

#include <exception>

#include "platform/net/IOErrorEvent.h"
#include "platform/net/URLLoaderDataFormat.h"
#include "platform/net/URLRequest.h"
#include "platform/net/URLRequestMethod.h"

namespace services {

std::shared_ptr<platform::URLLoader> FormPost::send(const std::string& url, const platform::URLVariables& fields,
                                                   std::optional<std::size_t> replyLimit) {
    if (url.empty()) return nullptr;
    try {
        platform::URLRequest request(url);
        request.setMethod(platform::URLRequestMethod::POST);
        request.setData(fields);
        request.setTotalTimeout(TOTAL_TIMEOUT_MS);
        request.setDropsReply(!replyLimit);
        if (replyLimit) request.setReplyLimit(*replyLimit);
        auto loader = std::make_shared<platform::URLLoader>();
        loader->setDataFormat(platform::URLLoaderDataFormat::TEXT);
        // Registered before load, so the do-nothing listener is already in place for any I/O error
        // the load reports.
        loader->addEventListener(platform::IOErrorEvent::IO_ERROR, platform::URLLoader::NativeListener::of([] {}));
        loader->load(request);
        return loader;
    } catch (const std::exception&) {
        return nullptr;
    }
}

}  // namespace services
