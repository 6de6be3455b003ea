#pragma once

namespace platform {

// A request for an ad of the stand-in ad SDK. Every load takes LOAD_TIME and succeeds, unless a
// test makes loads fail.
class GADRequest {
public:
    // How long a load takes, in milliseconds of the installed clock.
    static constexpr double LOAD_TIME = 500.0;

    static GADRequest request() { return GADRequest(); }

    // Test hook: loads started from now on fail (true) or succeed (false).
    static void setLoadsFail(bool fail) noexcept;
    static bool loadsFail() noexcept;
};

}  // namespace platform
