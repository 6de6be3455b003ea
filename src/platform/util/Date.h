#pragma once

#include <optional>

namespace platform {

// The runtime's Date: a moment in milliseconds since 1970-01-01 00:00:00 UTC, read in the local
// time zone (TZ). A time that is not finite or lies more than 8.64e15 ms from 1970 is an invalid
// date, whose time and fields read NaN, as the runtime's do.
class Date {
public:
    // Now, from the installed Clock's calendar time.
    Date();
    explicit Date(double time) noexcept;

    double getTime() const noexcept { return mTime; }
    // Local day of the month (1-31), month (0-11) and full year.
    double getDate() const noexcept;
    double getMonth() const noexcept;
    double getFullYear() const noexcept;
    // Local hours (0-23), minutes, seconds and milliseconds.
    double getHours() const noexcept;
    double getMinutes() const noexcept;
    double getSeconds() const noexcept;
    double getMilliseconds() const noexcept;

private:
    struct LocalFields {
        int day;
        int month;
        int year;
        int hours;
        int minutes;
        int seconds;
    };

    std::optional<LocalFields> localFields() const noexcept;

    double mTime;
};

}  // namespace platform
