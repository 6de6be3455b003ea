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
// address is interpreted. The finished programs are reaped by a timer of the run loop. A program
// that cannot be started is traced. Main thread only.
class XdgOpener : public URLOpener, public std::enable_shared_from_this<XdgOpener> {
public:
    static constexpr const char* PROGRAM = "xdg-open";
    // How often the run loop looks for finished programs, in milliseconds.
    static constexpr double REAP_INTERVAL = 250.0;

    explicit XdgOpener(std::string program = PROGRAM);

    void open(const std::string& url) override;

    // The programs started and not reaped yet.
    std::size_t runningCount() const noexcept { return mRunning.size(); }

private:
    void scheduleReaping();
    void reap();

    std::string mProgram;
    std::vector<pid_t> mRunning;
    std::uint32_t mReapTimer = 0;
};

}  // namespace platform
