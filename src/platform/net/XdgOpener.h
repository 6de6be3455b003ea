#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/URLOpener.h"

namespace platform {

// Opens an address with the desktop's opener program ("xdg-open"): the program is started with
// posix_spawnp and the address as its one argument, never through a shell, so nothing in the
// address is interpreted. What the program prints goes to standard error, with the application's
// traces, so that standard output keeps only the application's own output. The finished programs
// are reaped by a timer of the run loop. A program that cannot be started, or that ends with a
// status other than 0 or by a signal, has not opened the page: that is traced and the open's
// failure called. Main thread only.
class XdgOpener : public URLOpener, public std::enable_shared_from_this<XdgOpener> {
public:
    static constexpr const char* PROGRAM = "xdg-open";
    // How often the run loop looks for finished programs, in milliseconds.
    static constexpr double REAP_INTERVAL = 250.0;

    explicit XdgOpener(std::string program = PROGRAM);

    void open(const std::string& url, Failure onFailure) override;

    // The programs started and not reaped yet.
    std::size_t runningCount() const noexcept { return mRunning.size(); }

private:
    struct Running {
        pid_t pid = 0;
        std::string url;
        Failure onFailure;
    };

    // Starts the program for the address; the process id, or 0 after tracing why it did not start.
    pid_t start(const std::string& url) const;
    void scheduleReaping();
    void reap();
    // Whether the program ended (or cannot be waited for); traces and fails an unsuccessful end.
    bool reaped(const Running& running) const;

    std::string mProgram;
    std::vector<Running> mRunning;
    std::uint32_t mReapTimer = 0;
};

}  // namespace platform
