#pragma once

#include <memory>
#include <string>

namespace platform {

// What opens a web address outside the application (navigateToURL): an XdgOpener unless another
// is installed (tests install one that records the addresses). Main thread only.
class URLOpener {
public:
    URLOpener() = default;
    URLOpener(const URLOpener&) = delete;
    URLOpener& operator=(const URLOpener&) = delete;
    virtual ~URLOpener() = default;

    virtual void open(const std::string& url) = 0;

    // The installed opener; an XdgOpener made on first use until another is installed.
    static URLOpener& current();
    // Installs `opener` (null: a new XdgOpener) and returns the previous one.
    static std::shared_ptr<URLOpener> install(std::shared_ptr<URLOpener> opener);
};

}  // namespace platform
