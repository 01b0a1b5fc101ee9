#include "shell/globals/StartupValues.h"

#include <kzmac/Resources.h>

#include <cstring>

#include "toolbox/system/SystemVersion.h"

uint8_t gRunningOnMacOSX = 0;
uint8_t gRunningOnMacOSX103 = 0;
uint8_t gSeparatorStrings[kSeparatorStringCount][kSeparatorStringMax + 1] = {};

void SetSystemVersionFlags() {
    const int32_t version = GetSystemVersion();
    gRunningOnMacOSX = version >= kMacOSXSystemVersion;
    gRunningOnMacOSX103 = version >= kMacOSX103SystemVersion;
}

void LoadSeparatorStrings() {
    for (int32_t item = 1; item <= kSeparatorStringCount; ++item) {
        Str255 text{};
        GetIndString(text, kSeparatorStringsList, int16_t(item));
        uint8_t* out = gSeparatorStrings[item - 1];
        const uint8_t length = text[0] > kSeparatorStringMax ? kSeparatorStringMax : text[0];
        out[0] = length;
        std::memcpy(out + 1, text + 1, length);
    }
}

const uint8_t* SeparatorString(int32_t item) {
    static const uint8_t kEmpty[1] = {0};
    if (item < 1 || item > kSeparatorStringCount) return kEmpty;
    return gSeparatorStrings[item - 1];
}

void ResetStartupValues() {
    gRunningOnMacOSX = 0;
    gRunningOnMacOSX103 = 0;
    std::memset(gSeparatorStrings, 0, sizeof gSeparatorStrings);
}
