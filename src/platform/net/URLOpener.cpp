/*
 * Holds the process-wide URLOpener in a function-local shared_ptr, making an XdgOpener when
 * current() first finds none or install() is given null.
 */
#include "platform/net/URLOpener.h"

#include <utility>

#include "platform/net/XdgOpener.h"

namespace platform {

namespace {

std::shared_ptr<URLOpener>& installed() {
    static std::shared_ptr<URLOpener> opener;
    return opener;
}

}  // namespace

URLOpener& URLOpener::current() {
    if (!installed()) installed() = std::make_shared<XdgOpener>();
    return *installed();
}

std::shared_ptr<URLOpener> URLOpener::install(std::shared_ptr<URLOpener> opener) {
    if (!opener) opener = std::make_shared<XdgOpener>();
    return std::exchange(installed(), std::move(opener));
}

}  // namespace platform
