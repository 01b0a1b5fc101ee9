// Calendar arithmetic on local seconds since 1904; no time zone enters here.
#include <kzmac/DateTimeUtils.h>

#include "Clock.h"

namespace {

// Days from 1970-01-01 to y-m-d in the proleptic Gregorian calendar (any year).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    // The year is counted from March, so that a leap day falls at its end; January and February
    // belong to the year before.
    y -= m <= 2;
    // Rounds down for negative years too, which keeps yoe within 0 to 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Day of the March-based year: March 1 gives 0, and February 29 gives (153 * 11 + 2) / 5 + 28
    // = 365.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 146097 is the length of 400 years in days; 719468 is the distance from 0000-03-01 to
    // 1970-01-01.
    return era * 146097 + doe - 719468;
}

struct Civil {
    int64_t year;
    int month;
    int day;
};

// The inverse of DaysFromCivil, through the same March-based years.
Civil CivilFromDays(int64_t z) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Takes the leap days out before dividing. The last day of an era, 146096, gives (146096 - 100
    // + 4 - 1) / 365 = 399 and so stays in its era.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {yoe + era * 400 + (m <= 2), m, d};
}

// Division rounding toward minus infinity, where C++ rounds toward zero: -1 by 86400 gives -1, not
// 0.
int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Negative, -24107, since 1904 comes before 1970.
const int64_t kDaysFrom1970To1904 = DaysFromCivil(1904, 1, 1);

// Out-of-range fields carry into the next larger unit, in either direction.
int64_t FieldsToSeconds(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute,
                        int64_t second) {
    // Month 14 of 2023 becomes February 2024; month 0 becomes December of the year before.
    const int64_t m0 = month - 1;
    const int64_t y = year + FloorDiv(m0, 12);
    const int64_t m = m0 - FloorDiv(m0, 12) * 12 + 1;
    // The day is added as an offset from the first of the month, so day 0 is the last day of the
    // previous month.
    const int64_t days = DaysFromCivil(y, m, 1) - kDaysFrom1970To1904 + (day - 1);
    return days * 86400 + hour * 3600 + minute * 60 + second;
}

struct Split {
    Civil date;
    int hour, minute, second;
    int dayOfWeek; // 1 Sunday
    int dayOfYear; // 1-based
};

// Rounding down keeps the time of day positive before 1904: -1 second gives day -1 and 86399
// seconds, which is 23:59:59 on 1903-12-31.
Split SplitSeconds(int64_t secs) {
    const int64_t days = FloorDiv(secs, 86400);
    const int64_t rest = secs - days * 86400;
    Split s{};
    const int64_t unixDays = days + kDaysFrom1970To1904;
    s.date = CivilFromDays(unixDays);
    s.hour = static_cast<int>(rest / 3600);
    s.minute = static_cast<int>(rest / 60 % 60);
    s.second = static_cast<int>(rest % 60);
    // 1970-01-01 was a Thursday (5 when Sunday is 1).
    s.dayOfWeek = static_cast<int>((unixDays % 7 + 7 + 4) % 7) + 1;
    s.dayOfYear = static_cast<int>(unixDays - DaysFromCivil(s.date.year, 1, 1)) + 1;
    return s;
}

} // namespace

extern "C" {

void GetDateTime(uint32_t* secs) {
    if (secs) *secs = kzplat::clock::LocalSeconds1904();
}

OSErr ReadDateTime(uint32_t* time) {
    if (!time) return paramErr;
    *time = kzplat::clock::LocalSeconds1904();
    return noErr;
}

// The count is unsigned, so the dates run from 1904 into 2040.
void SecondsToDate(uint32_t secs, DateTimeRec* d) {
    if (!d) return;
    const Split s = SplitSeconds(secs);
    d->year = static_cast<int16_t>(s.date.year);
    d->month = static_cast<int16_t>(s.date.month);
    d->day = static_cast<int16_t>(s.date.day);
    d->hour = static_cast<int16_t>(s.hour);
    d->minute = static_cast<int16_t>(s.minute);
    d->second = static_cast<int16_t>(s.second);
    d->dayOfWeek = static_cast<int16_t>(s.dayOfWeek);
}

void DateToSeconds(const DateTimeRec* d, uint32_t* secs) {
    if (!d || !secs) return;
    // Dates outside 1904…2040 wrap, as the 32-bit count does.
    *secs = static_cast<uint32_t>(
        FieldsToSeconds(d->year, d->month, d->day, d->hour, d->minute, d->second));
}

void LongSecondsToDate(const LongDateTime* lSecs, LongDateRec* lDate) {
    if (!lSecs || !lDate) return;
    const Split s = SplitSeconds(*lSecs);
    *lDate = LongDateRec{};
    // Year 0 of the astronomical count is 1 BC.
    if (s.date.year <= 0) {
        lDate->era = -1;
        // Year 0 is stored as 1 and year -1 as 2, both with era -1; LongDateToSeconds undoes this
        // with the same subtraction.
        lDate->year = static_cast<int16_t>(1 - s.date.year);
    } else {
        lDate->year = static_cast<int16_t>(s.date.year);
    }
    lDate->month = static_cast<int16_t>(s.date.month);
    lDate->day = static_cast<int16_t>(s.date.day);
    lDate->hour = static_cast<int16_t>(s.hour);
    lDate->minute = static_cast<int16_t>(s.minute);
    lDate->second = static_cast<int16_t>(s.second);
    lDate->dayOfWeek = static_cast<int16_t>(s.dayOfWeek);
    lDate->dayOfYear = static_cast<int16_t>(s.dayOfYear);
    // Weeks start on Sunday; week 1 holds January 1.
    const int jan1Weekday = (s.dayOfWeek - 1 - (s.dayOfYear - 1) % 7 + 7) % 7;
    // With January 1 on a Saturday, jan1Weekday is 6: that day gives 6 / 7 + 1 = 1 and the Sunday
    // after it 7 / 7 + 1 = 2.
    lDate->weekOfYear = static_cast<int16_t>((s.dayOfYear - 1 + jan1Weekday) / 7 + 1);
    lDate->pm = s.hour >= 12 ? 1 : 0;
}

// Reads the era, the date and the 24-hour time; the weekday, day of year, week and pm fields have
// no effect.
void LongDateToSeconds(const LongDateRec* lDate, LongDateTime* lSecs) {
    if (!lDate || !lSecs) return;
    const int64_t year = lDate->era < 0 ? 1 - int64_t{lDate->year} : int64_t{lDate->year};
    *lSecs =
        FieldsToSeconds(year, lDate->month, lDate->day, lDate->hour, lDate->minute, lDate->second);
}

} // extern "C"
