#pragma once

namespace platform {

// The timeouts a new URLRequest starts with, for the whole process: how long to wait for a
// connection, and how long a whole exchange may take, in milliseconds. Main thread only.
class URLRequestDefaults {
public:
    static constexpr double CONNECT_TIMEOUT = 10000.0;
    static constexpr double TOTAL_TIMEOUT = 60000.0;

    URLRequestDefaults() = delete;

    static double connectTimeout() noexcept;
    // RangeError for a value that is not a positive number.
    static void setConnectTimeout(double milliseconds);
    static double totalTimeout() noexcept;
    static void setTotalTimeout(double milliseconds);
    // Back to CONNECT_TIMEOUT and TOTAL_TIMEOUT.
    static void reset() noexcept;

    // Returns `milliseconds`; RangeError when it is not a positive finite number.
    static double checkedTimeout(double milliseconds);
};

}  // namespace platform
