/*
 * Holds one pointer to the text settings in force, which starts at a built-in U.S. table, and
 * answers lookups from it. Installing swaps the pointer without copying, so a change shows at the
 * next call.
 */
#include "toolbox/core/SystemTextSettings.h"

namespace {

constexpr uint8_t kMorning[] = "\x03 AM";
constexpr uint8_t kEvening[] = "\x03 PM";
// Split after the length byte because F and a are hex digits and would otherwise join the \x05
// escape.
constexpr uint8_t kFalse[] = "\x05"
                             "False";
constexpr uint8_t kTrue[] = "\x04"
                            "True";

constexpr SystemTextSettings kUSSettings = {
    '.', ',', '/', ':', kDateOrderMDY, true, kMorning, kEvening, kFalse, kTrue, nullptr,
};

const SystemTextSettings* gInstalled = &kUSSettings;

// By date order code.
constexpr DateFieldPlaces kDateFieldPlaces[] = {
    {1, 0, 2}, // month, day, year
    {0, 1, 2}, // day, month, year
    {2, 1, 0}, // year, month, day
    {2, 0, 1}, // month, year, day
    {0, 2, 1}, // day, year, month
    {1, 2, 0}, // year, day, month
};

} // namespace

bool GetDateFieldPlaces(int32_t order, DateFieldPlaces* places) {
    // The order indexes the table directly, so its rows must follow the enum's values.
    if (order < kDateOrderMDY || order > kDateOrderYDM) return false;
    if (places) *places = kDateFieldPlaces[order];
    return true;
}

const SystemTextSettings& GetSystemTextSettings() {
    return *gInstalled;
}

void InstallSystemTextSettings(const SystemTextSettings* settings) {
    gInstalled = settings ? settings : &kUSSettings;
}

void GetSystemBooleanWord(bool value, uint8_t* word) {
    if (!word) return;
    // Stays an empty text if the settings have no word or the hook writes nothing.
    word[0] = 0;
    const SystemTextSettings& s = *gInstalled;
    if (s.booleanWord) {
        s.booleanWord(value, word);
        if (word[0] > kBooleanWordMaxLength) word[0] = kBooleanWordMaxLength;
        return;
    }
    const uint8_t* text = value ? s.trueWord : s.falseWord;
    if (!text) return;
    // A 20-character word is cut to its first 15.
    const uint8_t n = text[0] > kBooleanWordMaxLength ? kBooleanWordMaxLength : text[0];
    word[0] = n;
    for (uint8_t i = 1; i <= n; ++i)
        word[i] = text[i];
}
