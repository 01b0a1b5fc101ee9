/*
 * Turns day, month and year records into day counts and back, and wraps a record as a value with a
 * null flag. Normalising goes through DateRecordToSeconds, which carries months and day 0, and
 * then back from the day count to a calendar date. Dates taken from text or from another value are
 * stored first and normalised in place, whereas raw and stream loads keep the fields as read.
 * Without storage, reads give the zero date and writes are dropped.
 */
#include "toolbox/core/VDate.h"

#include <kzmac/DateTimeUtils.h>

#include "toolbox/core/StoredFields.h"
#include "toolbox/core/VScalar.h"
#include "toolbox/core/VStream.h"
#include "toolbox/core/VString.h"

namespace {

// Days before each month in a year that starts on 1 March.
constexpr int64_t kDaysBeforeMonth[12] = {306, 337, 0, 31, 61, 92, 122, 153, 184, 214, 245, 275};
constexpr int64_t kMonthLength[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr int64_t kDayNumberBase = 1721118;

// Rounds towards minus infinity, where C++ division rounds towards zero: -1 by 4 gives -1, not 0.
// The leap day terms need this below year 0, and January of year 0 already counts with y = -1.
int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

bool IsLeapYear(int64_t year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

bool IsZeroDate(const DateRecord& date) {
    return date.day == 0 && date.month == 0 && date.year == 0;
}

int32_t CompareDates(const DateRecord& a, const DateRecord& b) {
    if (a.year != b.year) return a.year > b.year ? 1 : -1;
    if (a.month != b.month) return a.month > b.month ? 1 : -1;
    if (a.day != b.day) return a.day > b.day ? 1 : -1;
    return 0;
}

} // namespace

int64_t DayNumber(int64_t day, int64_t month, int64_t year) {
    // January and February count as the end of the March year before, so a leap day falls last and
    // shifts no month in the table. The day may run over: 30 February 2023 gives the same number
    // as 2 March 2023.
    int64_t y = month >= 3 ? year : year - 1;
    return kDayNumberBase + 365 * y + kDaysBeforeMonth[month - 1] + day + FloorDiv(y, 4) -
           FloorDiv(y, 100) + FloorDiv(y, 400);
}

int64_t DateRecordToSeconds(const DateRecord& date) {
    int64_t d = date.day, m = date.month, y = date.year;
    if (d == 0) {
        m -= 1;
        if (m == 0) {
            m = 12;
            y -= 1;
        }
        if (m >= 1 && m <= 12) d = (m == 2 && IsLeapYear(y)) ? 29 : kMonthLength[m - 1];
    }
    // Month 14 gives k = 1 and becomes month 2 of the next year; month -1 gives k = -1 and becomes
    // month 11 of the year before. DayNumber uses the month as a table index, so the carry must
    // come first.
    int64_t k = FloorDiv(m - 1, 12);
    y += k;
    m -= 12 * k;
    // Years before 0 are mirrored around year 0.
    bool mirrored = y < 0;
    if (mirrored) y = -y - 1;
    int64_t seconds = (DayNumber(d, m, y) - DayNumber(1, 1, 0)) * kSecondsPerDay;
    return mirrored ? -seconds : seconds;
}

DateRecord NormalizeDate(const DateRecord& date) {
    // The zero date is the null date; carrying it would turn it into a day of year -1.
    if (IsZeroDate(date)) return date;
    int64_t days = DateRecordToSeconds(date) / kSecondsPerDay;
    int64_t l = DayNumber(1, 1, 0) + days - kDayNumberBase;
    // Here l is 1 on 1 March of year 0. The century count a serves to put back the leap days that
    // century years skip, so that the year can be found with years of 365.25 days. e is then the
    // day within the March year, counted from 1.
    int64_t a = FloorDiv(100 * l - 25, 3652425);
    int64_t b = a - FloorDiv(a, 4);
    int64_t year = FloorDiv(100 * b + 100 * l - 25, 36525);
    int64_t e = b + l - 365 * year - FloorDiv(year, 4);
    // e = 306 gives month 12, day 31. e = 307 gives month 13, day 1, which the step below turns
    // into 1 January of the next year.
    int64_t month = (5 * e + 456) / 153;
    int64_t day = e - (153 * month - 457) / 5;
    if (month > 12) {
        month -= 12;
        year += 1;
    }
    return DateRecord{static_cast<int16_t>(day), static_cast<int16_t>(month),
                      static_cast<int16_t>(year)};
}

void VDateInMem::Store(const DateRecord& date) {
    if (fStorage) *fStorage = date;
}

VValue* VDateInMem::Clone() const {
    return new VDate(Value());
}
bool VDateInMem::IsComparable() const {
    return true;
}
void VDateInMem::Clear(int32_t) {
    Store(DateRecord{0, 0, 0});
    SetNull(false, kCurrentElement);
}
VValueKind VDateInMem::GetValueKind() const {
    return VValueKind::Date;
}
void VDateInMem::GetDate(DateRecord& date, int32_t) const {
    date = Value();
}
void VDateInMem::GetValue(VValue* target, int32_t) const {
    if (target) target->FromDate(Value(), kCurrentElement);
}
void VDateInMem::FromDate(const DateRecord& date, int32_t) {
    Store(date);
    SetNull(false, kCurrentElement);
    Normalize();
}
void VDateInMem::FromString(const VString* text, int32_t) {
    if (!text) return;
    // A null text sets the flag and leaves the stored date as it was.
    SetNull(text->IsNull(kCurrentElement), kCurrentElement);
    if (IsNull(kCurrentElement)) return;
    DateRecord date{0, 0, 0};
    text->GetDate(date, kCurrentElement);
    Store(date);
    Normalize();
}
void VDateInMem::FromValueSameKind(const VValue* other, int32_t) {
    if (!other) return;
    DateRecord date{0, 0, 0};
    other->GetDate(date, kCurrentElement);
    Store(date);
    SetNull(other->IsNull(kCurrentElement), kCurrentElement);
    if (!IsNull(kCurrentElement)) Normalize();
}
int32_t VDateInMem::CompareTo(const VValue* other, bool, int32_t) const {
    if (!other) return kCompareNotComparable;
    DateRecord theirs{0, 0, 0};
    other->GetDate(theirs, kCurrentElement);
    return CompareDates(Value(), theirs);
}

const char* VDateInMem::LoadRaw(const char* source, int32_t) {
    if (!source) return source;
    if (fStorage) {
        fStorage->day = LoadS16Native(source);
        fStorage->month = LoadS16Native(source + 2);
        fStorage->year = LoadS16Native(source + 4);
    }
    SetNull(false, kCurrentElement);
    return source + kRawSizeDate;
}
char* VDateInMem::SaveRaw(char* destination, int32_t) const {
    if (!destination) return destination;
    DateRecord date = Value();
    Store16Native(destination, static_cast<uint16_t>(date.day));
    Store16Native(destination + 2, static_cast<uint16_t>(date.month));
    Store16Native(destination + 4, static_cast<uint16_t>(date.year));
    return destination + kRawSizeDate;
}
int32_t VDateInMem::GetRawSize() const {
    return kRawSizeDate;
}

int32_t VDateInMem::LoadFromStream(VStream* stream, uint32_t) {
    if (!stream) return kErrNotOpen;
    if (!StreamHasBytes(stream, kRawSizeDate)) return stream->GetError();
    if (!fStorage) return stream->SetPosBy(kRawSizeDate);
    DateRecord date{0, 0, 0};
    date.year = stream->GetWordValue();
    date.month = stream->GetWordValue();
    date.day = stream->GetWordValue();
    // A read error part way through leaves the old record untouched.
    if (stream->GetError() == 0) Store(date);
    return stream->GetError();
}
int32_t VDateInMem::SaveToStream(VStream* stream, uint32_t tag) {
    if (!stream) return kErrNotOpen;
    // LoadFromStream starts at the year, so a reader has to take this kind off the stream first.
    if (tag == kStreamTagValue) stream->PutLong(static_cast<int32_t>(VValueKind::Date));
    DateRecord date = Value();
    stream->PutWord(date.year);
    stream->PutWord(date.month);
    stream->PutWord(date.day);
    return stream->GetError();
}

void VDateInMem::SetToCurrentDate() {
    uint32_t now = 0;
    GetDateTime(&now);
    DateTimeRec clock{};
    SecondsToDate(now, &clock);
    Store(DateRecord{clock.day, clock.month, clock.year});
    SetNull(false, kCurrentElement);
}
int32_t VDateInMem::CompareToDate(const DateRecord& date) const {
    return CompareDates(Value(), date);
}
int64_t VDateInMem::ToSeconds() const {
    // The zero date has no shortcut here, unlike in NormalizeDate: it carries to month 11 of year
    // -1 and gives a negative number, not 0.
    return DateRecordToSeconds(Value());
}
void VDateInMem::Normalize() {
    if (fStorage) *fStorage = NormalizeDate(*fStorage);
}
