#include "drawing/quickdraw/ScreenMetrics.h"

#include <kzmac/Appearance.h>
#include <kzmac/Gestalt.h>

namespace {

constexpr OSType kAppearanceVersionSelector = 0x61707672; // 'apvr'

int32_t gAppearanceVersion = 0;
bool gAppearance11 = false;

} // namespace

int32_t AskAppearanceVersion() {
    int32_t version = 0;
    if (Gestalt(kAppearanceVersionSelector, &version) != noErr) version = 0;
    return version;
}

void RecordAppearanceVersion() {
    gAppearanceVersion = AskAppearanceVersion();
    gAppearance11 = gAppearanceVersion >= kAppearanceVersion11;
}

int32_t GetRecordedAppearanceVersion() {
    return gAppearanceVersion;
}

bool HasAppearance11() {
    return gAppearance11;
}

void ForgetAppearanceVersion() {
    gAppearanceVersion = 0;
    gAppearance11 = false;
}

int16_t GetScrollBarWidth() {
    int32_t width = kClassicScrollBarWidth;
    if (gAppearance11 && GetThemeMetric(kThemeMetricScrollBarWidth, &width) != noErr)
        width = kClassicScrollBarWidth;
    return static_cast<int16_t>(width);
}
