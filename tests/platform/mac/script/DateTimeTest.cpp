/*
 * Converts between second counts from 1904 and calendar dates in both directions, in the 32-bit
 * and the long forms, and then checks the clock that supplies such counts. The date tests compare
 * fixed pairs and need no clock. The clock tests share one virtual clock: they expect it to begin
 * at tick 0 and a fixed date, move it with AdvanceTicks and SetWallClock, and one of them switches
 * to the real clock and back.
 */
#include <gtest/gtest.h>
#include <kzmac/DateTimeUtils.h>
#include <kzmac/Events.h>
#include <kzmac/Test.h>

#include <ctime>

#include "EnvGuard.h"

namespace {

struct DateCase {
    uint32_t secs;
    DateTimeRec date;
};

// Seconds counted by hand from 1904-01-01 (a Friday); dayOfWeek 1 is Sunday.
const DateCase kDates[] = {
    {0u, {1904, 1, 1, 0, 0, 0, 6}},           {5097600u, {1904, 2, 29, 0, 0, 0, 2}},
    {5184000u, {1904, 3, 1, 0, 0, 0, 3}},     {3034670400u, {2000, 2, 29, 12, 0, 0, 3}},
    {3164198760u, {2004, 4, 7, 16, 6, 0, 4}}, {4294967295u, {2040, 2, 6, 6, 28, 15, 2}},
};

// The first and last rows are the ends of the 32-bit range. The second is a count that can be
// redone by hand: 31 days of January and 28 of February are 59 days, and 59 * 86400 = 5097600, the
// start of February 29.
TEST(Dates, SecondsAndDatesBothWays) {
    for (const DateCase& c : kDates) {
        DateTimeRec d{};
        SecondsToDate(c.secs, &d);
        EXPECT_EQ(d.year, c.date.year) << c.secs;
        EXPECT_EQ(d.month, c.date.month) << c.secs;
        EXPECT_EQ(d.day, c.date.day) << c.secs;
        EXPECT_EQ(d.hour, c.date.hour) << c.secs;
        EXPECT_EQ(d.minute, c.date.minute) << c.secs;
        EXPECT_EQ(d.second, c.date.second) << c.secs;
        EXPECT_EQ(d.dayOfWeek, c.date.dayOfWeek) << c.secs;
        // Starts at 1 so that the row with 0 seconds cannot pass without a write.
        uint32_t back = 1;
        DateToSeconds(&c.date, &back);
        EXPECT_EQ(back, c.secs);
    }
}

TEST(Dates, OutOfRangeFieldsCarry) {
    struct Case {
        DateTimeRec in;
        DateTimeRec normal;
    };
    // A field outside its range moves the next larger one. Month 0 of 2004 is December 2003, and
    // hour 25 of the 15th is 1 o'clock on the 16th. Day 0 of March is the last of February, the
    // 29th in a leap year.
    const Case cases[] = {
        {{2003, 13, 1, 0, 0, 0, 0}, {2004, 1, 1, 0, 0, 0, 0}},
        {{2004, 3, 0, 0, 0, 0, 0}, {2004, 2, 29, 0, 0, 0, 0}},
        {{2003, 2, 29, 0, 0, 0, 0}, {2003, 3, 1, 0, 0, 0, 0}},
        {{2004, 1, 1, 23, 59, 60, 0}, {2004, 1, 2, 0, 0, 0, 0}},
        {{2004, 0, 15, 25, 0, 0, 0}, {2003, 12, 16, 1, 0, 0, 0}},
        {{2004, 5, 1, 0, -1, 0, 0}, {2004, 4, 30, 23, 59, 0, 0}},
    };
    for (const Case& c : cases) {
        uint32_t a = 0, b = 0;
        DateToSeconds(&c.in, &a);
        DateToSeconds(&c.normal, &b);
        EXPECT_EQ(a, b) << c.in.year << "-" << c.in.month << "-" << c.in.day;
    }
}

TEST(Dates, LongFormsReachPast2040) {
    struct Case {
        LongDateTime secs;
        int16_t era, year, month, day, dayOfWeek, dayOfYear;
    };
    // 2100 is no leap year, so March 1 is day 31 + 28 + 1 = 60. 4294967296 is the first count that
    // needs more than 32 bits, and -1 is the last second of 1903.
    const Case cases[] = {
        {6190387200, 0, 2100, 3, 1, 2, 60},
        {4294967296, 0, 2040, 2, 6, 2, 37},
        {-1, 0, 1903, 12, 31, 5, 365},
        {0, 0, 1904, 1, 1, 6, 1},
    };
    for (const Case& c : cases) {
        LongDateRec d{};
        LongSecondsToDate(&c.secs, &d);
        EXPECT_EQ(d.era, c.era);
        EXPECT_EQ(d.year, c.year) << c.secs;
        EXPECT_EQ(d.month, c.month) << c.secs;
        EXPECT_EQ(d.day, c.day) << c.secs;
        EXPECT_EQ(d.dayOfWeek, c.dayOfWeek) << c.secs;
        EXPECT_EQ(d.dayOfYear, c.dayOfYear) << c.secs;
        LongDateTime back = 0;
        LongDateToSeconds(&d, &back);
        EXPECT_EQ(back, c.secs);
    }
    // 2040-02-06 06:28:16 no longer fits 32 bits: the short form wraps, the long one does not.
    DateTimeRec past{2040, 2, 6, 6, 28, 16, 0};
    uint32_t wrapped = 1;
    DateToSeconds(&past, &wrapped);
    EXPECT_EQ(wrapped, 0u);
    // The year before year 1 of era 0 is year 1 of era -1, with no year 0 between; the round trip
    // must keep both fields.
    LongDateRec bc{};
    bc.era = -1;
    bc.year = 1;
    bc.month = 1;
    bc.day = 1;
    LongDateTime secs = 0;
    LongDateToSeconds(&bc, &secs);
    LongDateRec again{};
    LongSecondsToDate(&secs, &again);
    EXPECT_EQ(again.era, -1);
    EXPECT_EQ(again.year, 1);
}

TEST(Clock, VirtualClockStartsAtTheFixedDate) {
    EXPECT_EQ(TickCount(), 0u);
    uint32_t now = 0;
    GetDateTime(&now);
    EXPECT_EQ(now, 3164198760u);
    // Sixty ticks make a second, so 125 ticks add two whole seconds to the date.
    kzplat::AdvanceTicks(125);
    EXPECT_EQ(TickCount(), 125u);
    GetDateTime(&now);
    EXPECT_EQ(now, 3164198762u);
    kzplat::SetWallClock(4294967290u);
    // 600 ticks are 10 seconds: 4294967290 + 10 is 4294967300, which leaves 4 after taking off
    // 2^32.
    kzplat::AdvanceTicks(600);
    GetDateTime(&now);
    EXPECT_EQ(now, 4u); // the 32-bit count wraps after 2040
}

TEST(Clock, TicksWrapAt32Bits) {
    kzplat::AdvanceTicks(0xFFFFFFFFu);
    // Counting from 0, the sum is 2^32 + 1, so the tick count comes back as 1.
    kzplat::AdvanceTicks(2);
    EXPECT_EQ(TickCount(), 1u);
}

TEST(Clock, RealClockIsLocalTimeSince1904) {
    kztest::EnvGuard env;
    env.Set("TZ", "UTC");
    kzplat::UseVirtualClock(false);
    // GetDateTime has to fall between two readings of the system time, which avoids a failure when
    // a second passes during the test.
    const int64_t before = static_cast<int64_t>(time(nullptr));
    uint32_t now = 0;
    GetDateTime(&now);
    const int64_t after = static_cast<int64_t>(time(nullptr));
    // 2082844800 is the number of seconds from 1904 to 1970, 24107 days. The narrowing to 32 bits
    // makes the bounds wrap the same way as the clock's count.
    EXPECT_GE(int64_t{now}, static_cast<int64_t>(static_cast<uint32_t>(before + 2082844800)));
    EXPECT_LE(int64_t{now}, static_cast<int64_t>(static_cast<uint32_t>(after + 2082844800)));
    // POSIX zones count west of Greenwich as positive, so "UTC-2" is two hours ahead and adds 7200
    // seconds. The change must take effect on the next call.
    env.Set("TZ", "UTC-2");
    GetDateTime(&now);
    EXPECT_GE(int64_t{now},
              static_cast<int64_t>(static_cast<uint32_t>(before + 2082844800 + 7200)));
    // The virtual clock has to be on again for the tests that run later in the same process.
    kzplat::UseVirtualClock(true);
}

} // namespace
