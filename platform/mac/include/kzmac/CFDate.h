// CoreFoundation times: absolute times, Gregorian dates, the system time zone, and their
// conversions to and from the File Manager's dates.
#pragma once

#include <kzmac/CFBase.h>
#include <kzmac/DateTimeUtils.h>
#include <kzmac/Files.h>

extern "C" {

// Seconds since 2001-01-01 00:00:00 GMT.
typedef double CFAbsoluteTime;
typedef const struct __CFTimeZone* CFTimeZoneRef;

// From 1904-01-01 to 2001-01-01.
constexpr double kCFAbsoluteTimeIntervalSince1904 = 3061152000.0;
// From 1970-01-01 to 2001-01-01.
constexpr double kCFAbsoluteTimeIntervalSince1970 = 978307200.0;

struct CFGregorianDate {
    int32_t year;
    int8_t month;
    int8_t day;
    int8_t hour;
    int8_t minute;
    double second;
};

CFTypeID CFTimeZoneGetTypeID(void);
// The zone of the TZ setting; the caller releases it.
CFTimeZoneRef CFTimeZoneCopySystem(void);
// A null zone is GMT.
CFGregorianDate CFAbsoluteTimeGetGregorianDate(CFAbsoluteTime at, CFTimeZoneRef tz);

OSStatus UCConvertUTCDateTimeToCFAbsoluteTime(const UTCDateTime* utcDateTime,
                                              CFAbsoluteTime* cfTime);
// Whole seconds since 1904 GMT.
OSStatus UCConvertCFAbsoluteTimeToLongDateTime(CFAbsoluteTime cfTime, LongDateTime* longDate);

} // extern "C"
