// Local times and times in GMT, both counted in seconds since 1904, by the offset of the time
// zone at that moment: a fixed offset, and a zone with summer time on both sides of its changes.
#include <gtest/gtest.h>
#include <kzmac/DateTimeUtils.h>

#include "EnvGuard.h"

namespace {

struct ZoneCase {
    const char* zone;
    DateTimeRec local;
    int32_t offset; // local minus GMT, in seconds
};

const ZoneCase kZones[] = {
    {"UTC", {2004, 4, 7, 16, 6, 0, 0}, 0},
    {"UTC-2", {2004, 4, 7, 16, 6, 0, 0}, 7200},
    {"UTC+5", {1999, 12, 31, 23, 59, 59, 0}, -18000},
    {"CET-1CEST,M3.5.0,M10.5.0/3", {2010, 1, 15, 12, 0, 0, 0}, 3600},
    {"CET-1CEST,M3.5.0,M10.5.0/3", {2010, 7, 15, 12, 0, 0, 0}, 7200},
    {"CET-1CEST,M3.5.0,M10.5.0/3", {2010, 3, 28, 1, 59, 59, 0}, 3600},
    {"CET-1CEST,M3.5.0,M10.5.0/3", {2010, 3, 28, 3, 0, 0, 0}, 7200},
};

TEST(TimeZones, LocalAndGmtSecondsBothWays) {
    kztest::EnvGuard env;
    for (const ZoneCase& c : kZones) {
        env.Set("TZ", c.zone);
        uint32_t local = 0;
        DateToSeconds(&c.local, &local);
        uint32_t gmt = 0;
        ASSERT_EQ(noErr, ConvertLocalTimeToUTC(local, &gmt));
        EXPECT_EQ(int64_t{local} - c.offset, int64_t{gmt}) << c.zone << " " << c.local.month;
        uint32_t back = 0;
        ASSERT_EQ(noErr, ConvertUTCToLocalTime(gmt, &back));
        EXPECT_EQ(local, back) << c.zone << " " << c.local.month;
    }
    EXPECT_EQ(paramErr, ConvertLocalTimeToUTC(0, nullptr));
    EXPECT_EQ(paramErr, ConvertUTCToLocalTime(0, nullptr));
}

} // namespace
