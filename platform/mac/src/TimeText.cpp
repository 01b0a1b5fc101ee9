// Time texts from the international resources.
//
// 'itl0' (numbers, dates and times), the bytes read here: time cycle at 10 (0 hours 0 to 23;
// 1 hours 0 to 11 and 255 hours 12, 1 to 11, both with the morning or evening string), time
// form at 11 (0x80 a leading zero in the seconds, 0x40 in the minutes, 0x20 in the hours),
// morning string at 12 and evening string at 16 (4 bytes each, ended by a 0 byte when
// shorter), time separator at 20, the suffix of the 24-hour cycle at 21 (8 bytes, ended by a 0
// byte when shorter). 32 bytes in all.
#include <kzmac/DateTimeUtils.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Script.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr int32_t kItl0Size = 32;
constexpr int32_t kItl0TimeCycle = 10;
constexpr int32_t kItl0TimeForm = 11;
constexpr int32_t kItl0Morning = 12;
constexpr int32_t kItl0Evening = 16;
constexpr int32_t kItl0DayPartSize = 4;
constexpr int32_t kItl0TimeSeparator = 20;
constexpr int32_t kItl0Suffix = 21;
constexpr int32_t kItl0SuffixSize = 8;

constexpr uint8_t kCycle24 = 0;
constexpr uint8_t kCycle12From0 = 1;
constexpr uint8_t kSecondsZero = 0x80;
constexpr uint8_t kMinutesZero = 0x40;
constexpr uint8_t kHoursZero = 0x20;

std::string Number(int value, bool leadingZero) {
    std::string s = std::to_string(value);
    if (leadingZero && s.size() < 2) s.insert(0, 1, '0');
    return s;
}

// The text of a field of size bytes at offset, up to its first 0 byte.
std::string Field(const std::string& itl0, int32_t offset, int32_t size) {
    std::string s = itl0.substr(static_cast<size_t>(offset), static_cast<size_t>(size));
    const size_t end = s.find('\0');
    if (end != std::string::npos) s.resize(end);
    return s;
}

std::string TimeText(const std::string& itl0, const DateTimeRec& t, bool wantSeconds) {
    const uint8_t cycle = static_cast<uint8_t>(itl0[kItl0TimeCycle]);
    const uint8_t form = static_cast<uint8_t>(itl0[kItl0TimeForm]);
    const char sep = itl0[kItl0TimeSeparator];
    int hour = t.hour;
    if (cycle != kCycle24) {
        hour %= 12;
        if (hour == 0 && cycle != kCycle12From0) hour = 12;
    }
    std::string out = Number(hour, form & kHoursZero);
    out += sep + Number(t.minute, form & kMinutesZero);
    if (wantSeconds) out += sep + Number(t.second, form & kSecondsZero);
    if (cycle == kCycle24)
        out += Field(itl0, kItl0Suffix, kItl0SuffixSize);
    else
        out += Field(itl0, t.hour < 12 ? kItl0Morning : kItl0Evening, kItl0DayPartSize);
    return out;
}

} // namespace

extern "C" {

void TimeString(int32_t dateTime, Boolean wantSeconds, Str255 result, Handle intlHandle) {
    if (!result) return;
    result[0] = 0;
    Handle h = intlHandle ? intlHandle : GetIntlResource(0);
    if (!h || !*h || GetHandleSize(h) < kItl0Size) return;
    const std::string itl0(*h, static_cast<size_t>(kItl0Size));
    DateTimeRec t{};
    SecondsToDate(static_cast<uint32_t>(dateTime), &t);
    const std::string out = TimeText(itl0, t, wantSeconds != 0);
    const size_t n = std::min<size_t>(out.size(), 255);
    result[0] = static_cast<uint8_t>(n);
    std::memcpy(result + 1, out.data(), n);
}

} // extern "C"
