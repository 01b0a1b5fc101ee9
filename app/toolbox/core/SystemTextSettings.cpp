#include "toolbox/core/SystemTextSettings.h"

namespace {

constexpr uint8_t kMorning[] = "\x03 AM";
constexpr uint8_t kEvening[] = "\x03 PM";
constexpr uint8_t kFalse[] = "\x05"
                             "False";
constexpr uint8_t kTrue[] = "\x04"
                            "True";

constexpr SystemTextSettings kUSSettings = {
    '.', ',', '/', ':', kDateOrderMDY, true, kMorning, kEvening, kFalse, kTrue, nullptr,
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
