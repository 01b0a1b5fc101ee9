#include "drawing/quickdraw/ScreenMetrics.h"

#include <kzmac/Appearance.h>
#include <kzmac/Gestalt.h>
#include <kzmac/QDDevices.h>

#include "shell/windows/ToolBarKz.h"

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

int32_t GetUsableMainScreenRect(Rect* usable) {
    GDHandle device = GetMainDevice();
    Rect r{};
    if (device && *device) r = (*device)->gdRect;
    int32_t added = 0;
    if (gToolBar) {
        added = gToolBar->GetHeight(-1);
        r.top = static_cast<int16_t>(r.top + added);
    }
    *usable = r;
    return added;
}
