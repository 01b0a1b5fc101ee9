#include <kzmac/Gestalt.h>
#include <kzmac/Test.h>

#include "SystemState.h"

namespace kzplat {

namespace {

struct GestaltEntry {
    OSType selector;
    int32_t value;
};

// Answers that do not depend on the system version.
constexpr GestaltEntry kFixedAnswers[] = {
    {0x63626F6E, 0x0160}, // Carbon ('cbon')
    {0x71647277, 0},      // QuickDraw ('qdrw')
    {0x61707072, 1},      // Appearance Manager present ('appr')
    {0x766D2020, 1},      // virtual memory on ('vm  ')
    {0x64726167, 1},      // Drag Manager present ('drag')
    {0x6D656E75, 3},      // menu manager attributes ('menu')
    {0x73797361, 10},     // Intel architecture ('sysa')
    {0x6D616368, 406},    // machine type ('mach')
};

int32_t gSystemVersion = kKzSystemVersionBCD;
OSType gMissingSelector = 0;
constexpr OSType kAppearanceVersionSelector = 0x61707672; // 'apvr'
constexpr int32_t kAppearanceVersion = 0x0110;
int32_t gAppearanceVersion = kAppearanceVersion;

int32_t BCDDigits(int32_t bcd, int shift, int count) {
    int32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value * 10 + ((bcd >> (shift + 4 * i)) & 0xF);
    return value;
}

} // namespace

namespace gestalt {

void Reset() {
    gSystemVersion = kKzSystemVersionBCD;
    gMissingSelector = 0;
    gAppearanceVersion = kAppearanceVersion;
}

} // namespace gestalt

void SetGestaltMissing(OSType selector) {
    gMissingSelector = selector;
}

void SetAppearanceVersion(int32_t bcdVersion) {
    gAppearanceVersion = bcdVersion;
}

void SetSystemVersion(int32_t bcdVersion) {
    gSystemVersion = bcdVersion;
}

} // namespace kzplat

extern "C" OSErr Gestalt(OSType selector, int32_t* response) {
    if (!response) return paramErr;
    if (selector != 0 && selector == kzplat::gMissingSelector) {
        *response = 0;
        return gestaltUndefSelectorErr;
    }
    const int32_t sysv = kzplat::gSystemVersion;
    switch (selector) {
    case kzplat::kAppearanceVersionSelector:
        *response = kzplat::gAppearanceVersion;
        return noErr;
    case 0x73797376: // 'sysv'
        *response = sysv;
        return noErr;
    case 0x73797331: // major: the digits above the last two ('sys1')
        *response = kzplat::BCDDigits(sysv, 8, 2);
        return noErr;
    case 0x73797332: // 'sys2'
        *response = (sysv >> 4) & 0xF;
        return noErr;
    case 0x73797333: // 'sys3'
        *response = sysv & 0xF;
        return noErr;
    default:
        break;
    }
    for (const auto& entry : kzplat::kFixedAnswers) {
        if (entry.selector == selector) {
            *response = entry.value;
            return noErr;
        }
    }
    *response = 0;
    return gestaltUndefSelectorErr;
}
