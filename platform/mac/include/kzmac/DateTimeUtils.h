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
// The clock read with a result code: noErr, or paramErr without a place for the seconds.
OSErr ReadDateTime(uint32_t* time);
// Local seconds since 1904 and seconds since 1904 GMT, by the system time zone's offset at that
// moment; paramErr without a place for the answer.
OSStatus ConvertLocalTimeToUTC(uint32_t localSeconds, uint32_t* utcSeconds);
OSStatus ConvertUTCToLocalTime(uint32_t utcSeconds, uint32_t* localSeconds);
void SecondsToDate(uint32_t secs, DateTimeRec* d);
void DateToSeconds(const DateTimeRec* d, uint32_t* secs);
void LongSecondsToDate(const LongDateTime* lSecs, LongDateRec* lDate);
void LongDateToSeconds(const LongDateRec* lDate, LongDateTime* lSecs);

// The lengths of a date text.
typedef int8_t DateForm;
enum : DateForm {
    shortDate = 0,  // numeric: the 'itl0' order, separator and leading zeros
    longDate = 1,   // names in full: the 'itl1' names, order and separators
    abbrevDate = 2, // names cut to the 'itl1' abbreviation length
};

// The date of the seconds as text. intlHandle is an 'itl0' for shortDate and an 'itl1' for the
// two others; null takes the one GetIntlResource answers. A year of more than four digits
// keeps its last four. A resource too short for its layout gives the empty text.
void DateString(int32_t dateTime, DateForm longFlag, Str255 result, Handle intlHandle);
void LongDateString(const LongDateTime* dateTime, DateForm longFlag, Str255 result,
                    Handle intlHandle);

// The time of the seconds as text: the hours, the 'itl0' separator, the minutes and, with
// wantSeconds, the separator and the seconds; then, in a 12-hour cycle, the morning or evening
// string, in the 24-hour cycle the suffix. intlHandle is an 'itl0'; null takes the one
// GetIntlResource answers. A resource too short for its layout gives the empty text.
void TimeString(int32_t dateTime, Boolean wantSeconds, Str255 result, Handle intlHandle);

} // extern "C"
