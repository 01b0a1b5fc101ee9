#include "language/ValueConversions.h"

#include <kzmac/DateTimeUtils.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/Script.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "shell/globals/AppSettings.h"
#include "shell/globals/ApplicationTextGlobals.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/helpers/TextComparison.h"
#include "toolbox/core/SystemTextSettings.h"

uint8_t TimeTextValid = 0;

namespace {

using Text = std::string;

constexpr int32_t kSecondsPerDay = 86400;
constexpr int32_t kMaxDigitsPerNumber = 20;
// A number read from a text stops growing here: every larger value is already too large for
// any field it goes into.
constexpr uint64_t kNumberCap = 10000000000000ull;
constexpr int32_t kLargestValidYear = 22000;

// The default century of two-digit years and its pivot year (0: none set).
struct DefaultCentury {
    int16_t number = 0;
    int16_t pivot = 0;
};
DefaultCentury gCentury;

Text FromP(const uint8_t* p) {
    return p ? Text(reinterpret_cast<const char*>(p + 1), p[0]) : Text();
}

void ToP(const Text& s, uint8_t* out) {
    if (!out) return;
    const size_t n = std::min<size_t>(s.size(), kValueTextMax);
    out[0] = static_cast<uint8_t>(n);
    std::memcpy(out + 1, s.data(), n);
}

Text Decimal(int64_t value, int width = 0) {
    Text s = std::to_string(value < 0 ? -value : value);
    if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<size_t>(width) - s.size(), '0');
    if (value < 0) s.insert(0, 1, '-');
    return s;
}

Text Word(int16_t list, int16_t item) {
    Str255 s;
    GetIndStringCached(s, list, item);
    return FromP(s);
}

// A byte of the system's international resource 0, or the fallback without it.
uint8_t IntlByte(int32_t at, uint8_t fallback) {
    Handle h = GetIntlResource(0);
    if (!h || !*h || GetHandleSize(h) <= at) return fallback;
    return static_cast<uint8_t>((*h)[at]);
}

bool DateMode() {
    return GetAppSettingsWord(kSettingsWordDateMode) != 0;
}

// The day, month and year texts in the order code; false for a code outside 0 to 5.
bool Ordered(const Text& d, const Text& m, const Text& y, uint8_t order, char sep, Text* out) {
    DateFieldPlaces places;
    if (!GetDateFieldPlaces(order, &places)) return false;
    Text parts[3];
    parts[places.day] = d;
    parts[places.month] = m;
    parts[places.year] = y;
    *out = parts[0] + sep + parts[1] + sep + parts[2];
    return true;
}

// Up to three numbers of the text: non-digits skipped, then up to 20 digits of any digit set.
// Answers how many were found.
int ReadNumbers(const uint8_t* text, uint64_t numbers[3]) {
    numbers[0] = numbers[1] = numbers[2] = 0;
    if (!text) return 0;
    const int32_t length = text[0];
    const uint8_t* bytes = text + 1;
    int32_t at = 0;
    int found = 0;
    auto next = [&](int32_t* value) {
        uint32_t code = 0;
        int32_t count = 0;
        if (!GetMultiByteCharCode(bytes, at, length, &code, &count)) return false;
        *value = DigitValueOfAnySet(static_cast<uint16_t>(code > 0xFFFF ? 0 : code));
        return true;
    };
    auto step = [&] {
        uint32_t code = 0;
        int32_t count = 1;
        GetMultiByteCharCode(bytes, at, length, &code, &count);
        at += std::max<int32_t>(count, 1);
    };
    while (found < 3) {
        int32_t digit = -1;
        while (next(&digit) && digit < 0)
            step();
        if (digit < 0) break;
        uint64_t value = 0;
        for (int32_t n = 0; n < kMaxDigitsPerNumber && next(&digit) && digit >= 0; ++n) {
            value = std::min<uint64_t>(value * 10 + static_cast<uint64_t>(digit), kNumberCap);
            step();
        }
        numbers[found++] = value;
    }
    return found;
}

// Round half to even, whatever the rounding mode.
double RoundHalfEven(double x) {
    const double r = std::round(x);
    if (std::fabs(x - std::trunc(x)) == 0.5) return 2.0 * std::round(x / 2.0);
    return r;
}

int32_t DateKey(const DateRecord& d) {
    return int32_t{d.year} * 10000 + int32_t{d.month} * 100 + int32_t{d.day};
}

// The 32-bit seconds of the date at midnight.
uint32_t ShortSeconds(const DateRecord& date) {
    DateTimeRec rec{};
    rec.year = date.year;
    rec.month = date.month;
    rec.day = date.day;
    uint32_t secs = 0;
    DateToSeconds(&rec, &secs);
    return secs;
}

// The long-date seconds of the date at midnight.
LongDateTime LongSeconds(const DateRecord& date) {
    LongDateRec rec{};
    rec.year = date.year;
    rec.month = date.month;
    rec.day = date.day;
    LongDateTime secs = 0;
    LongDateToSeconds(&rec, &secs);
    return secs;
}

Text LongDateText(LongDateTime secs, DateForm form, Handle itl1) {
    Str255 out;
    LongDateString(&secs, form, out, itl1);
    return FromP(out);
}

// The system's date text in the long-date path, with its two adjustments.
Text SystemLongDateText(const DateRecord& date, DateForm form, int32_t format) {
    Handle itl1 =
        format >= 5 ? GetResource(kLongDateFormType, kApplicationLongDateFormId) : nullptr;
    const LongDateTime secs = LongSeconds(date);
    LongDateRec normal{};
    LongSecondsToDate(&secs, &normal);
    Text out = LongDateText(secs, form, itl1);
    if (form == abbrevDate && normal.era >= 0 && (normal.month == 6 || normal.month == 7)) {
        DateRecord other{normal.day, static_cast<int16_t>(normal.month == 6 ? 7 : 6), normal.year};
        if (LongDateText(LongSeconds(other), form, itl1) == out) {
            const size_t at = out.find("jui");
            if (at != Text::npos) out[at + 2] = normal.month == 6 ? 'n' : 'l';
        }
    }
    if ((format == 3 || format >= 5) && normal.era >= 0 && normal.year > 9999) {
        const Text year = Decimal(normal.year);
        const size_t cut = std::min(out.size(), year.size() - 1);
        out.resize(out.size() - cut);
        out += year;
    }
    return out;
}

Text SystemDateText(const DateRecord& date, DateForm form, int32_t format) {
    if (format < 5 && DateMode()) {
        Str255 out;
        DateString(static_cast<int32_t>(ShortSeconds(date)), form, out, nullptr);
        return FromP(out);
    }
    return SystemLongDateText(date, form, format);
}

} // namespace

int32_t PStringToLong(const uint8_t* text) {
    if (!text) return 0;
    const int32_t length = std::min<int32_t>(text[0], kValueTextMax);
    const uint8_t* bytes = text + 1;
    uint32_t value = 0;
    bool negative = false;
    for (int32_t i = 0; i < length; ++i) {
        const uint8_t c = bytes[i];
        if (c >= '0' && c <= '9') {
            value = value * 10u + static_cast<uint32_t>(c - '0');
        } else if (c == '-') {
            negative = !negative;
        } else if (StartsTwoByteChar(c)) {
            ++i;
        }
    }
    return static_cast<int32_t>(negative ? 0u - value : value);
}

void NumberToPString(int32_t value, uint8_t* out) {
    ToP(value == INT32_MIN ? Text("-2147483648") : Decimal(value), out);
}

void PStringFromNumber(uint8_t* out, int32_t value) {
    NumberToPString(value, out);
}

uint32_t HexTextToLong(const uint8_t* text) {
    if (!text) return 0;
    uint32_t value = 0;
    for (int32_t i = 1; i <= text[0]; ++i) {
        uint8_t c = text[i];
        if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
        if (c >= '0' && c <= '9')
            value = (value << 4) + static_cast<uint32_t>(c - '0');
        else if (c >= 'A' && c <= 'F')
            value = (value << 4) + static_cast<uint32_t>(c - 'A' + 10);
    }
    return value;
}

double DateToDayNumber(const DateRecord& date, double* dayNumber) {
    const double seconds = DateMode() ? static_cast<double>(ShortSeconds(date))
                                      : static_cast<double>(LongSeconds(date));
    const double days = RoundHalfEven(seconds / kSecondsPerDay);
    if (dayNumber) *dayNumber = days;
    return days;
}

void DayNumberToDate(const double* dayNumber, DateRecord* date) {
    if (!date) return;
    *date = DateRecord{0, 0, 0};
    if (!dayNumber || !std::isfinite(*dayNumber)) return;
    const double seconds = *dayNumber * kSecondsPerDay;
    if (DateMode()) {
        // The 32-bit count: rounded to an integer, wrapping as the system's count does.
        const double whole = RoundHalfEven(std::fmod(seconds, 4294967296.0));
        const uint32_t secs = static_cast<uint32_t>(static_cast<int64_t>(whole));
        DateTimeRec rec{};
        SecondsToDate(secs, &rec);
        *date = DateRecord{rec.day, rec.month, rec.year};
        return;
    }
    // Days beyond what a date's year can hold give the null date.
    if (std::fabs(seconds) > 1.0e15) return;
    const LongDateTime secs = static_cast<LongDateTime>(seconds);
    LongDateRec rec{};
    LongSecondsToDate(&secs, &rec);
    const int16_t year = rec.era < 0 ? static_cast<int16_t>(1 - rec.year) : rec.year;
    *date = DateRecord{rec.day, rec.month, year};
}

bool DatesEqual(const DateRecord& a, const DateRecord& b) {
    return a.day == b.day && a.month == b.month && a.year == b.year;
}

bool DateOnOrBefore(const DateRecord& a, const DateRecord& b) {
    return DateKey(a) <= DateKey(b);
}

bool DateOnOrAfter(const DateRecord& a, const DateRecord& b) {
    return DateKey(a) >= DateKey(b);
}

bool DateBefore(const DateRecord& a, const DateRecord& b) {
    return DateKey(a) < DateKey(b);
}

bool DateAfter(const DateRecord& a, const DateRecord& b) {
    return DateKey(a) > DateKey(b);
}

bool IsValidDate(const DateRecord& date) {
    if (date.day == 0 && date.month == 0 && date.year == 0) return true;
    if (date.month < 1 || date.month > 12) return false;
    if (date.year < 0 || date.year > kLargestValidYear) return false;
    static constexpr int16_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (date.year % 4 == 0 && date.year % 100 != 0) || date.year % 400 == 0;
    const int16_t days = date.month == 2 && leap ? 29 : kDays[date.month - 1];
    return date.day >= 1 && date.day <= days;
}

void DateToText(const DateRecord& date, uint8_t* text, int32_t format) {
    if (!text) return;
    if (format == kDateFormatIso) {
        DateToIsoText(date, text, 0);
        return;
    }
    const char sep = static_cast<char>(IntlByte(kIntlDateSeparatorByte, '/'));
    if (date.year == 0 && date.month == 0) {
        ToP(Text("00") + sep + "00" + sep + "00", text);
        return;
    }
    if (format == 0 || format == 4 || format == 7 || format == 15) {
        Text year = Decimal(date.year);
        if (format == 0 || format == 4) {
            int32_t base = 0, pivot = 0;
            GetTwoDigitYearWindow(&base, &pivot);
            if (date.year >= base + pivot && date.year <= base + pivot + 99)
                year = Decimal(date.year % 100, 2);
        }
        Text out;
        if (Ordered(Decimal(date.day, 2), Decimal(date.month, 2), year,
                    IntlByte(kIntlDateOrderByte, 0), sep, &out))
            ToP(out, text);
        return;
    }
    DateForm form = abbrevDate;
    if (format == 1 || format < 0)
        form = shortDate;
    else if (format == 3 || format == 5)
        form = longDate;
    ToP(SystemDateText(date, form, format), text);
}

void TextToDate(const uint8_t* text, DateRecord* date) {
    if (!date) return;
    *date = DateRecord{0, 0, 0};
    int32_t seconds = 0;
    if (IsoTextToDate(text, date, &seconds)) return;
    *date = DateRecord{0, 0, 0};
    uint64_t n[3];
    if (ReadNumbers(text, n) < 3) return;
    // A number too large for its 16-bit field is no date.
    if (n[0] > INT16_MAX || n[1] > INT16_MAX || n[2] > INT16_MAX) return;
    // An unknown order code counts as month-day-year.
    DateFieldPlaces places;
    if (!GetDateFieldPlaces(IntlByte(kIntlDateOrderByte, 0), &places))
        GetDateFieldPlaces(kDateOrderMDY, &places);
    int32_t day = static_cast<int32_t>(n[places.day]);
    int32_t month = static_cast<int32_t>(n[places.month]);
    int32_t year = static_cast<int32_t>(n[places.year]);
    if (day == 0 && month == 0 && year == 0) return;
    if (year < 100) {
        int32_t base = 0, pivot = 0;
        GetTwoDigitYearWindow(&base, &pivot);
        year += base + (year < pivot ? 100 : 0);
    }
    if (day <= 0 || month <= 0 || year < 0 || year > INT16_MAX) return;
    *date = DateRecord{static_cast<int16_t>(day), static_cast<int16_t>(month),
                       static_cast<int16_t>(year)};
}

void TimeToText(int32_t seconds, uint8_t* text, int32_t format) {
    if (!text) return;
    if (format == 6) {
        DateToIsoText(DateRecord{0, 0, 0}, text, seconds);
        return;
    }
    const int32_t h = seconds / 3600, m = seconds % 3600 / 60, s = seconds % 60;
    // Leading zeros: formats 0 to 2 (and negative ones, which are format 0) for all three; format
    // 5 for the minutes.
    const bool padHS = format <= 2;
    const bool padM = padHS || format == 5;
    const Text hs = Decimal(h, padHS ? 2 : 0);
    const Text ms = Decimal(m, padM ? 2 : 0);
    const Text ss = Decimal(s, padHS ? 2 : 0);
    const Text sep = Word(kTimeWordsList, kTimeWordSeparator);
    auto word = [](int32_t count, int16_t singular, int16_t plural) {
        return Word(kTimeWordsList, count >= 2 ? plural : singular);
    };
    Text out;
    switch (format) {
    case 2:
        out = hs + sep + ms;
        break;
    case 3:
        if (h > 0) out += Decimal(h) + word(h, kTimeWordHourSingular, kTimeWordHourPlural);
        if (m > 0) out += Decimal(m) + word(m, kTimeWordMinuteSingular, kTimeWordMinutePlural);
        out += Decimal(s) + word(s, kTimeWordSecondSingular, kTimeWordSecondPlural);
        break;
    case 4:
        if (h > 0) out += Decimal(h) + word(h, kTimeWordHourSingular, kTimeWordHourPlural);
        out += Decimal(m) + word(m, kTimeWordMinuteSingular, kTimeWordMinutePlural);
        break;
    case 5: {
        int32_t hh = h % 24;
        int16_t half = kTimeWordMorning;
        if (hh == 0) {
            hh = 12;
        } else if (hh == 12) {
            half = kTimeWordAfternoon;
        } else if (hh > 12) {
            hh -= 12;
            half = kTimeWordAfternoon;
        }
        out = Decimal(hh) + sep + ms + Word(kTimeWordsList, half);
        break;
    }
    default: // 0, 1, negative formats, and 7 and above without leading zeros
        out = hs + sep + ms + sep + ss;
        break;
    }
    ToP(out, text);
}

void TextToTime(const uint8_t* text, int32_t* seconds) {
    if (!seconds) return;
    DateRecord date{};
    if (IsoTextToDate(text, &date, seconds)) return;
    TimeTextValid = 1;
    Str255 mark;
    GetIndStringCached(mark, kTimeWordsList, kTimeWordAfternoonMark);
    const Text t = FromP(text);
    const bool afternoon =
        (mark[0] > 0 && text && FindPStringInPString(mark, text) > 0) || t.find('p') != Text::npos;
    const bool morning = t.find_first_of("aA") != Text::npos;
    uint64_t n[3];
    ReadNumbers(text, n);
    int64_t hours = static_cast<int64_t>(n[0]);
    const int64_t minutes = static_cast<int64_t>(n[1]), secs = static_cast<int64_t>(n[2]);
    if (hours == 12 && morning) hours = 0;
    if (hours < 12 && afternoon) hours += 12;
    if (minutes > 59 || secs > 59) TimeTextValid = 0;
    const int64_t total = hours * 3600 + minutes * 60 + secs;
    if (total > INT32_MAX) {
        TimeTextValid = 0;
        *seconds = INT32_MAX;
        return;
    }
    *seconds = static_cast<int32_t>(total);
}

bool IsoTextToDate(const uint8_t* text, DateRecord* date, int32_t* seconds) {
    auto fail = [&] {
        if (date) *date = DateRecord{0, 0, 0};
        if (seconds) *seconds = 0;
        return false;
    };
    if (!text || text[0] != 19) return fail();
    const uint16_t zero = gDigitSetZeros[0];
    int32_t value[19] = {};
    for (int32_t pos = 1; pos <= 19; ++pos) {
        const uint8_t c = text[pos];
        const char expected = pos == 5 || pos == 8     ? '-'
                              : pos == 11              ? 'T'
                              : pos == 14 || pos == 17 ? ':'
                                                       : 0;
        if (expected) {
            if (c != expected) return fail();
        } else {
            if (c < zero || c > zero + 9) return fail();
            value[pos - 1] = c - zero;
        }
    }
    auto number = [&](int32_t from, int32_t count) {
        int32_t v = 0;
        for (int32_t i = 0; i < count; ++i)
            v = v * 10 + value[from - 1 + i];
        return v;
    };
    if (date)
        *date = DateRecord{static_cast<int16_t>(number(9, 2)), static_cast<int16_t>(number(6, 2)),
                           static_cast<int16_t>(number(1, 4))};
    if (seconds) *seconds = number(12, 2) * 3600 + number(15, 2) * 60 + number(18, 2);
    return true;
}

void DateToIsoText(const DateRecord& date, uint8_t* text, int32_t seconds) {
    const Text out = Decimal(date.year % 10000, 4) + "-" + Decimal(date.month % 100, 2) + "-" +
                     Decimal(date.day % 100, 2) + "T" + Decimal(seconds / 3600 % 24, 2) + ":" +
                     Decimal(seconds % 3600 / 60, 2) + ":" + Decimal(seconds % 60, 2);
    ToP(out, text);
}

void BooleanToText(bool value, uint8_t* text) {
    ToP(Word(kLanguageWordsList, value ? kLanguageWordTrue : kLanguageWordFalse), text);
}

void TextToBoolean(const uint8_t* text, int16_t* value) {
    if (!value) return;
    uint8_t copy[256] = {0};
    if (text) {
        copy[0] = static_cast<uint8_t>(std::min<int32_t>(text[0], kValueTextMax));
        std::memcpy(copy + 1, text + 1, copy[0]);
    }
    Str255 word;
    GetIndStringCached(word, kLanguageWordsList, kLanguageWordTrue);
    *value = ComparePStrings(copy, word) == kCompareEqual ? 1 : 0;
}

void PackTodayIntoDateWord(uint16_t* word) {
    if (!word) return;
    uint32_t now = 0;
    GetDateTime(&now);
    DateTimeRec today{};
    SecondsToDate(now, &today);
    *word = static_cast<uint16_t>(((today.day & 0x1F) << 11) | ((today.month & 0x0F) << 7) |
                                  (today.year % 128));
}

void SetDefaultCentury(int16_t century, int16_t pivot) {
    gCentury.number = century;
    gCentury.pivot = pivot;
}

void GetDefaultCentury(int16_t* century, int16_t* pivot) {
    if (century) *century = gCentury.number;
    if (pivot) *pivot = gCentury.pivot;
}

void ClearDefaultCentury() {
    gCentury.number = 0;
    gCentury.pivot = 0;
}

void GetTwoDigitYearWindow(int32_t* base, int32_t* pivot) {
    int32_t b = 0, p = 0;
    if (gCentury.number != 0) {
        b = int32_t{gCentury.number} * 100;
        p = gCentury.pivot;
    } else {
        DateTimeRec origin{};
        SecondsToDate(0, &origin);
        const int32_t year = origin.year;
        if (year == 1904) {
            b = 1900;
            p = 30;
        } else if (year == 1321) {
            b = 1400;
        } else if (year == 1282) {
            b = 1300;
        } else {
            b = year / 100 * 100;
            p = b == 1900 ? 30 : 0;
        }
    }
    if (base) *base = b;
    if (pivot) *pivot = p;
}
