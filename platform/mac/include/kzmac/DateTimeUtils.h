// Dates: seconds since 1904-01-01 00:00 local time, proleptic Gregorian calendar.
#pragma once

#include <kzmac/MacTypes.h>

extern "C" {

typedef int64_t LongDateTime;

struct DateTimeRec {
    int16_t year;
    int16_t month;
    int16_t day;
    int16_t hour;
    int16_t minute;
    int16_t second;
    int16_t dayOfWeek; // 1 Sunday … 7 Saturday
};
static_assert(sizeof(DateTimeRec) == 14, "DateTimeRec size");

struct LongDateRec {
    int16_t era; // 0 AD, -1 BC
    int16_t year;
    int16_t month;
    int16_t day;
    int16_t hour;
    int16_t minute;
    int16_t second;
    int16_t dayOfWeek;
    int16_t dayOfYear;
    int16_t weekOfYear;
    int16_t pm;
    int16_t res1;
    int16_t res2;
    int16_t res3;
};
static_assert(sizeof(LongDateRec) == 28, "LongDateRec size");

// Seconds between 1904-01-01 and 1970-01-01.
enum : uint32_t { kMacEpochToUnixEpochSeconds = 2082844800u };

void GetDateTime(uint32_t* secs);
void SecondsToDate(uint32_t secs, DateTimeRec* d);
void DateToSeconds(const DateTimeRec* d, uint32_t* secs);
void LongSecondsToDate(const LongDateTime* lSecs, LongDateRec* lDate);
void LongDateToSeconds(const LongDateRec* lDate, LongDateTime* lSecs);

} // extern "C"
