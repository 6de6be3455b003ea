/*
 * Checks that Date reads calendar fields and time of day in the local zone pinned around it, that
 * times outside its range give NaN from every getter, and that Date() reads the clock that
 * ManualTime installs.
 */
#include "platform/util/Date.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/ManualTime.h"
#include "support/TimeZone.h"

namespace {

using platform::Date;
using testsupport::TimeZone;

TEST(DateTest, FieldsAreReadInTheLocalTimeZone) {
    // Months count from 0, so time 0 in UTC is month 0, day 1; the two offset zones move the epoch
    // back into the previous year and carry -1 ms forward into 1970.
    const struct {
        const char* zone;
        double time;
        double year, month, day;
    } cases[] = {
        {"UTC0", 0, 1970, 0, 1},
        {"XYZ10", 0, 1969, 11, 31},      // ten hours behind UTC
        {"XYZ-10", -1, 1970, 0, 1},      // ten hours ahead of UTC
        {"UTC0", 1.7e12, 2023, 10, 14},
        {"UTC0", 1709164800000, 2024, 1, 29},
    };
    for (const auto& [zone, time, year, month, day] : cases) {
        // It lives to the end of the iteration, so the zone holds while the date is built and
        // read.
        const TimeZone pinned(zone);
        const Date date(time);
        EXPECT_EQ(date.getFullYear(), year) << zone << " " << time;
        EXPECT_EQ(date.getMonth(), month) << zone << " " << time;
        EXPECT_EQ(date.getDate(), day) << zone << " " << time;
    }
}

// 32703007 ms is 32400000 (9 h) + 300000 (5 min) + 3000 (3 s) + 7. At -1 ms the fields count
// upward from the start of the second, which gives 999 and not -1.
TEST(DateTest, TheTimeOfDayIsLocalWithMillisecondsCountedUpward) {
    const struct {
        const char* zone;
        double time;
        double hours, minutes, seconds, milliseconds;
    } cases[] = {
        {"UTC0", 32703007, 9, 5, 3, 7},
        {"XYZ-10", -1, 9, 59, 59, 999},  // ten hours ahead of UTC, a millisecond before 1970
    };
    for (const auto& [zone, time, hours, minutes, seconds, milliseconds] : cases) {
        const TimeZone pinned(zone);
        const Date date(time);
        EXPECT_EQ(date.getHours(), hours) << zone << " " << time;
        EXPECT_EQ(date.getMinutes(), minutes) << zone << " " << time;
        EXPECT_EQ(date.getSeconds(), seconds) << zone << " " << time;
        EXPECT_EQ(date.getMilliseconds(), milliseconds) << zone << " " << time;
    }
}

TEST(DateTest, TimesBeyondTheRuntimesRangeAreInvalidDates) {
    // 8.64e15 is below 2^53, so the +1 is exact and lands just past the largest accepted time.
    for (const double time : {std::nan(""), 8.64e15 + 1, -HUGE_VAL}) {
        const Date date(time);
        EXPECT_TRUE(std::isnan(date.getTime()));
        EXPECT_TRUE(std::isnan(date.getDate()));
        EXPECT_TRUE(std::isnan(date.getFullYear()));
    }
    EXPECT_EQ(Date(8.64e15).getTime(), 8.64e15);
    EXPECT_EQ(Date(1.5).getTime(), 1) << "whole milliseconds";
}

TEST(DateTest, NowComesFromTheInstalledClock) {
    testsupport::ManualTime time;
    EXPECT_EQ(Date().getTime(), platform::ManualClock::DEFAULT_DATE);
    time.clock().advanceBy(1500.5);
    // The 0.5 ms fraction of the advance is dropped.
    EXPECT_EQ(Date().getTime(), platform::ManualClock::DEFAULT_DATE + 1500);
    time.clock().setDate(1709164800000);
    // setDate replaces the reading, and 60 frames then add 1000 ms.
    time.clock().advanceFrames(60);
    EXPECT_EQ(Date().getTime(), 1709164801000);
}

}  // namespace
