// Date texts from the international resources.
//
// 'itl0' (numbers, dates and times), the bytes read here: date order at 7 (0 month-day-year,
// 1 day-month-year, 2 year-month-day, 3 month-year-day, 4 day-year-month, 5 year-day-month),
// short date form at 8 (0x80 the year in full, 0x40 a leading zero in the month, 0x20 in the
// day), date separator at 9. 32 bytes in all.
//
// 'itl1' (long dates): seven day names from Sunday and twelve month names, each a length-byte
// string in 16 bytes (offsets 0 and 112); then at 304 the day-name switch (0 shows the day's
// name, 255 leaves it out), at 305 the order (0 the day before the month, 255 the month before
// the day), at 306 the leading-zero switch of the day (255 on), at 307 the length of
// abbreviated names; at 308, 312, 316, 320 and 324 the five separator texts of four bytes each
// (ended by a 0 byte when shorter): before everything, after the day's name, after the first of
// day and month, after the second, after the year. 332 bytes in all.
#include <kzmac/DateTimeUtils.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Script.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr int32_t kItl0Size = 32;
constexpr int32_t kItl0DateOrder = 7;
constexpr int32_t kItl0ShortDateForm = 8;
constexpr int32_t kItl0DateSeparator = 9;
constexpr uint8_t kShortDateCentury = 0x80;
constexpr uint8_t kShortDateMonthZero = 0x40;
constexpr uint8_t kShortDateDayZero = 0x20;

constexpr int32_t kItl1Size = 332;
constexpr int32_t kItl1NameSize = 16;
constexpr int32_t kItl1Days = 0;
constexpr int32_t kItl1Months = 112;
constexpr int32_t kItl1SuppressDay = 304;
constexpr int32_t kItl1Order = 305;
constexpr int32_t kItl1DayZero = 306;
constexpr int32_t kItl1AbbreviationLength = 307;
constexpr int32_t kItl1Separators = 308;
constexpr int32_t kItl1SeparatorSize = 4;

struct Fields {
    int64_t year;
    int month; // 1 to 12
    int day;
    int dayOfWeek; // 1 Sunday
};

// The resource's bytes, or empty when it is missing or shorter than its layout.
std::string ResourceBytes(Handle h, int32_t id, int32_t size) {
    if (!h) h = GetIntlResource(static_cast<int16_t>(id));
    if (!h || !*h || GetHandleSize(h) < size) return std::string();
    return std::string(*h, static_cast<size_t>(size));
}

std::string Number(int64_t value, int width) {
    std::string s = std::to_string(value < 0 ? -value : value);
    if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<size_t>(width) - s.size(), '0');
    if (value < 0) s.insert(0, 1, '-');
    return s;
}

// A year of more than four digits keeps its last four.
std::string Year(int64_t year, int width) {
    if (year > 9999) return Number(year % 10000, 4);
    return Number(year, width);
}

std::string ShortText(const std::string& itl0, const Fields& f) {
    const uint8_t form = static_cast<uint8_t>(itl0[kItl0ShortDateForm]);
    const char sep = itl0[kItl0DateSeparator];
    const std::string d = Number(f.day, form & kShortDateDayZero ? 2 : 1);
    const std::string m = Number(f.month, form & kShortDateMonthZero ? 2 : 1);
    const std::string y = form & kShortDateCentury ? Year(f.year, 1) : Number(f.year % 100, 2);
    const std::string* parts[3];
    switch (static_cast<uint8_t>(itl0[kItl0DateOrder])) {
    case 1:
        parts[0] = &d, parts[1] = &m, parts[2] = &y;
        break;
    case 2:
        parts[0] = &y, parts[1] = &m, parts[2] = &d;
        break;
    case 3:
        parts[0] = &m, parts[1] = &y, parts[2] = &d;
        break;
    case 4:
        parts[0] = &d, parts[1] = &y, parts[2] = &m;
        break;
    case 5:
        parts[0] = &y, parts[1] = &d, parts[2] = &m;
        break;
    default:
        parts[0] = &m, parts[1] = &d, parts[2] = &y;
        break;
    }
    return *parts[0] + sep + *parts[1] + sep + *parts[2];
}

std::string Name(const std::string& itl1, int32_t at, int32_t cut) {
    const size_t length = std::min<size_t>(static_cast<uint8_t>(itl1[at]), kItl1NameSize - 1);
    std::string name = itl1.substr(static_cast<size_t>(at) + 1, length);
    if (cut > 0 && name.size() > static_cast<size_t>(cut)) name.resize(static_cast<size_t>(cut));
    return name;
}

std::string Separator(const std::string& itl1, int index) {
    const size_t at = static_cast<size_t>(kItl1Separators + index * kItl1SeparatorSize);
    std::string s = itl1.substr(at, kItl1SeparatorSize);
    const size_t end = s.find('\0');
    if (end != std::string::npos) s.resize(end);
    return s;
}

std::string LongText(const std::string& itl1, const Fields& f, bool abbreviated) {
    const int32_t cut = abbreviated ? static_cast<uint8_t>(itl1[kItl1AbbreviationLength]) : 0;
    const std::string month = Name(itl1, kItl1Months + (f.month - 1) * kItl1NameSize, cut);
    const std::string day = Number(f.day, static_cast<uint8_t>(itl1[kItl1DayZero]) == 255 ? 2 : 1);
    std::string out = Separator(itl1, 0);
    if (static_cast<uint8_t>(itl1[kItl1SuppressDay]) != 255)
        out += Name(itl1, kItl1Days + (f.dayOfWeek - 1) * kItl1NameSize, cut) + Separator(itl1, 1);
    const bool monthFirst = static_cast<uint8_t>(itl1[kItl1Order]) == 255;
    out += (monthFirst ? month : day) + Separator(itl1, 2);
    out += (monthFirst ? day : month) + Separator(itl1, 3);
    out += Year(f.year, 1) + Separator(itl1, 4);
    return out;
}

void Text(const Fields& f, DateForm form, Str255 result, Handle intlHandle) {
    std::string out;
    if (form == shortDate) {
        const std::string itl0 = ResourceBytes(intlHandle, 0, kItl0Size);
        if (!itl0.empty()) out = ShortText(itl0, f);
    } else {
        const std::string itl1 = ResourceBytes(intlHandle, 1, kItl1Size);
        if (!itl1.empty()) out = LongText(itl1, f, form == abbrevDate);
    }
    const size_t n = std::min<size_t>(out.size(), 255);
    result[0] = static_cast<uint8_t>(n);
    std::memcpy(result + 1, out.data(), n);
}

} // namespace

extern "C" {

void DateString(int32_t dateTime, DateForm longFlag, Str255 result, Handle intlHandle) {
    if (!result) return;
    DateTimeRec d{};
    SecondsToDate(static_cast<uint32_t>(dateTime), &d);
    Text(Fields{d.year, d.month, d.day, d.dayOfWeek}, longFlag, result, intlHandle);
}

void LongDateString(const LongDateTime* dateTime, DateForm longFlag, Str255 result,
                    Handle intlHandle) {
    if (!result) return;
    if (!dateTime) {
        result[0] = 0;
        return;
    }
    LongDateRec d{};
    LongSecondsToDate(dateTime, &d);
    const int64_t year = d.era < 0 ? 1 - int64_t{d.year} : int64_t{d.year};
    Text(Fields{year, d.month, d.day, d.dayOfWeek}, longFlag, result, intlHandle);
}

} // extern "C"
