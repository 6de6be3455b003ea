#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {

// What opens a web address outside the application (navigateToURL): an XdgOpener unless another
// is installed (tests install one that records the addresses). Main thread only.
class URLOpener {
public:
    // Called, on a later turn of the main loop, when an address could not be opened; the opener has
    // traced why.
    using Failure = std::function<void()>;

    URLOpener() = default;
    URLOpener(const URLOpener&) = delete;
    URLOpener& operator=(const URLOpener&) = delete;
    virtual ~URLOpener() = default;

    // Opens the address; `onFailure` (may be empty) when that fails.
    virtual void open(const std::string& url, Failure onFailure) = 0;

    // The installed opener; an XdgOpener made on first use until another is installed.
    static URLOpener& current();
    // Installs `opener` (null: a new XdgOpener) and returns the previous one.
    static std::shared_ptr<URLOpener> install(std::shared_ptr<URLOpener> opener);
};

}  // namespace platform
