/*
 * Converts between the 2001-based seconds of CF and calendar fields, 1904-based UTC records and
 * whole 1904-based seconds; the conversions keep no state, and a time zone object carries no data
 * beyond its type.
 */
#include <kzmac/CFDate.h>

#include <cmath>
#include <ctime>

#include "CFInternal.h"

namespace {

constexpr CFTypeID kTimeZoneTypeID = 41;

struct TimeZone : kzplat::cf::Object {};

} // namespace

extern "C" {

CFTypeID CFTimeZoneGetTypeID(void) {
    return kTimeZoneTypeID;
}

CFTimeZoneRef CFTimeZoneCopySystem(void) {
    TimeZone* zone = kzplat::cf::Make<TimeZone>(kTimeZoneTypeID, nullptr);
    return reinterpret_cast<CFTimeZoneRef>(static_cast<kzplat::cf::Object*>(zone));
}

CFGregorianDate CFAbsoluteTimeGetGregorianDate(CFAbsoluteTime at, CFTimeZoneRef tz) {
    CFGregorianDate out{2001, 1, 1, 0, 0, 0.0};
    if (!std::isfinite(at)) return out;
    // Flooring keeps the fraction positive before 2001: -0.25 gives whole -1 and second 59.75 of
    // 31 December 2000.
    const double whole = std::floor(at);
    const time_t unix = static_cast<time_t>(whole + kCFAbsoluteTimeIntervalSince1970);
    struct tm parts {};
    // The zone is merely a switch: a live one selects the process's local time, while null or a
    // stale reference selects GMT.
    const bool local = kzplat::cf::Live(tz, kTimeZoneTypeID) != nullptr;
    if (!(local ? localtime_r(&unix, &parts) : gmtime_r(&unix, &parts))) return out;
    out.year = parts.tm_year + 1900;
    out.month = static_cast<int8_t>(parts.tm_mon + 1);
    out.day = static_cast<int8_t>(parts.tm_mday);
    out.hour = static_cast<int8_t>(parts.tm_hour);
    out.minute = static_cast<int8_t>(parts.tm_min);
    out.second = parts.tm_sec + (at - whole);
    return out;
}

OSStatus UCConvertUTCDateTimeToCFAbsoluteTime(const UTCDateTime* utcDateTime,
                                              CFAbsoluteTime* cfTime) {
    if (!utcDateTime || !cfTime) return paramErr;
    // The count is 48 bits wide, high part first; fraction is in 65536ths, so 32768 adds 0.5 s.
    const int64_t seconds =
        (static_cast<int64_t>(utcDateTime->highSeconds) << 32) | utcDateTime->lowSeconds;
    *cfTime = static_cast<double>(seconds) - kCFAbsoluteTimeIntervalSince1904 +
              utcDateTime->fraction / 65536.0;
    return noErr;
}

OSStatus UCConvertCFAbsoluteTimeToLongDateTime(CFAbsoluteTime cfTime, LongDateTime* longDate) {
    // NaN and infinity have no integer value, so they are refused before the cast.
    if (!longDate || !std::isfinite(cfTime)) return paramErr;
    *longDate = static_cast<LongDateTime>(std::floor(cfTime + kCFAbsoluteTimeIntervalSince1904));
    return noErr;
}

} // extern "C"
