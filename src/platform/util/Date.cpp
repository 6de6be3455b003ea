/*
 * Turns the stored millisecond time into local calendar fields. Each getter apart from
 * getMilliseconds() calls localFields() afresh, which splits the time into whole seconds and hands
 * them to localtime_r. An invalid date stores NaN, and every getter then returns NaN.
 */
#include "platform/util/Date.h"

#include <cmath>
#include <ctime>
#include <limits>

#include "platform/app/Clock.h"

namespace platform {

namespace {

constexpr double MAX_TIME = 8.64e15;
constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();

}  // namespace

Date::Date() : Date(Clock::current().dateMilliseconds()) {}

Date::Date(double time) noexcept
    : mTime(std::isfinite(time) && std::fabs(time) <= MAX_TIME ? std::trunc(time) + 0.0 : NOT_A_NUMBER) {}

double Date::getDate() const noexcept {
    const auto fields = localFields();
    return fields ? fields->day : NOT_A_NUMBER;
}

double Date::getMonth() const noexcept {
    const auto fields = localFields();
    return fields ? fields->month : NOT_A_NUMBER;
}

double Date::getFullYear() const noexcept {
    const auto fields = localFields();
    return fields ? fields->year : NOT_A_NUMBER;
}

double Date::getHours() const noexcept {
    const auto fields = localFields();
    return fields ? fields->hours : NOT_A_NUMBER;
}

double Date::getMinutes() const noexcept {
    const auto fields = localFields();
    return fields ? fields->minutes : NOT_A_NUMBER;
}

double Date::getSeconds() const noexcept {
    const auto fields = localFields();
    return fields ? fields->seconds : NOT_A_NUMBER;
}

double Date::getMilliseconds() const noexcept {
    if (std::isnan(mTime)) return NOT_A_NUMBER;
    // Flooring keeps the result within 0..999 for times before 1970: -1 gives -1 - (-1) * 1000 =
    // 999.
    return mTime - std::floor(mTime / 1000.0) * 1000.0;
}

std::optional<Date::LocalFields> Date::localFields() const noexcept {
    if (std::isnan(mTime)) return std::nullopt;
    // Flooring puts -1 ms into second -1, one second before 1970, to agree with getMilliseconds().
    const auto seconds = static_cast<std::time_t>(std::floor(mTime / 1000.0));
    std::tm local{};
    if (!localtime_r(&seconds, &local)) return std::nullopt;
    // tm_year counts from 1900, and tm_mon already runs 0-11, as getMonth() reports it.
    return LocalFields{local.tm_mday, local.tm_mon, local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec};
}

}  // namespace platform
