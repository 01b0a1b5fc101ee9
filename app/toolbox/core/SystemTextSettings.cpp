#include "toolbox/core/SystemTextSettings.h"

#include <kzmac/DateTimeUtils.h>

namespace {

constexpr uint8_t kMorning[] = "\x03 AM";
constexpr uint8_t kEvening[] = "\x03 PM";
constexpr uint8_t kHour[] = "\x06 hour ";
constexpr uint8_t kMinute[] = "\x08 minute ";
constexpr uint8_t kSecond[] = "\x07 second";
constexpr uint8_t kHours[] = "\x07 hours ";
constexpr uint8_t kMinutes[] = "\x09 minutes ";
constexpr uint8_t kSeconds[] = "\x08 seconds";
constexpr uint8_t kFalse[] = "\x05"
                             "False";
constexpr uint8_t kTrue[] = "\x04"
                            "True";

constexpr SystemTextSettings kUSSettings = {
    '.',      ',',           '/',
    ':',      kDateOrderMDY, true,
    kMorning, kEvening,      {kHour, kMinute, kSecond, kHours, kMinutes, kSeconds},
    kFalse,   kTrue,         nullptr,
};

const SystemTextSettings* gInstalled = &kUSSettings;

} // namespace

const SystemTextSettings& GetSystemTextSettings() {
    return *gInstalled;
}

void InstallSystemTextSettings(const SystemTextSettings* settings) {
    gInstalled = settings ? settings : &kUSSettings;
}

void GetSystemBooleanWord(bool value, uint8_t* word) {
    if (!word) return;
    word[0] = 0;
    const SystemTextSettings& s = *gInstalled;
    if (s.booleanWord) {
        s.booleanWord(value, word);
        if (word[0] > kBooleanWordMaxLength) word[0] = kBooleanWordMaxLength;
        return;
    }
    const uint8_t* text = value ? s.trueWord : s.falseWord;
    if (!text) return;
    const uint8_t n = text[0] > kBooleanWordMaxLength ? kBooleanWordMaxLength : text[0];
    word[0] = n;
    for (uint8_t i = 1; i <= n; ++i)
        word[i] = text[i];
}

void GetDefaultCentury(int32_t* base, int32_t* pivot) {
    DateTimeRec origin{};
    SecondsToDate(0, &origin);
    const int32_t year = origin.year;
    if (year == 1904) {
        *base = 1900;
        *pivot = 30;
    } else if (year == 1321) {
        *base = 1400;
        *pivot = 0;
    } else if (year == 1282) {
        *base = 1300;
        *pivot = 0;
    } else {
        *base = year / 100 * 100;
        *pivot = *base == 1900 ? 30 : 0;
    }
}
