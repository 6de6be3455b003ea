#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "platform/net/URLLoader.h"
#include "platform/net/URLVariables.h"

namespace services {

// One report to a server, fire and forget: a form-encoded POST whose loader (text data format)
// ignores its I/O errors and lives until its load ends, with a total timeout of 30 s. Nothing is
// queued or retried. Main thread only.
class FormPost {
public:
    static constexpr double TOTAL_TIMEOUT_MS = 30000.0;

    FormPost() = delete;

    // Starts the POST of `fields` to `url`; returns its loader for further listeners (the events
    // come on later turns). The reply is kept up to `replyLimit` bytes, a longer one failing the
    // load; without a limit nobody reads it and it is dropped as it arrives. Returns null, with no
    // loader made, when `url` is empty (no endpoint configured), and when starting fails (the
    // error is dropped).
    static std::shared_ptr<platform::URLLoader> send(const std::string& url, const platform::URLVariables& fields,
                                                     std::optional<std::size_t> replyLimit = std::nullopt);
};

}  // namespace services
