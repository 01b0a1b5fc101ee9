/*
 * Keeps the Appearance Manager's version in one record and answers layout questions from live
 * system state. RecordAppearanceVersion has to run before GetScrollBarWidth can give a theme
 * width. GetUsableMainScreenRect does not use the record and reads the device and tool bar afresh
 * on each call.
 */
#include "drawing/quickdraw/ScreenMetrics.h"

#include <kzmac/Appearance.h>
#include <kzmac/Gestalt.h>
#include <kzmac/QDDevices.h>

#include "shell/windows/ToolBarKz.h"

namespace {

constexpr OSType kAppearanceVersionSelector = 0x61707672; // 'apvr'

// The Appearance Manager's version as the start recorded it; 0 before and after the run.
struct RecordedAppearance {
    int32_t version = 0;
    bool is11 = false;
};
RecordedAppearance gAppearance;

} // namespace

int32_t AskAppearanceVersion() {
    int32_t version = 0;
    if (Gestalt(kAppearanceVersionSelector, &version) != noErr) version = 0;
    return version;
}

void RecordAppearanceVersion() {
    gAppearance.version = AskAppearanceVersion();
    gAppearance.is11 = gAppearance.version >= kAppearanceVersion11;
}

int32_t GetRecordedAppearanceVersion() {
    return gAppearance.version;
}

bool HasAppearance11() {
    return gAppearance.is11;
}

void ForgetAppearanceVersion() {
    gAppearance = RecordedAppearance{};
}

int16_t GetScrollBarWidth() {
    int32_t width = kClassicScrollBarWidth;
    // The theme is asked only once 1.1 or later is recorded; a failed call puts 16 back, whatever
    // it left in width.
    if (gAppearance.is11 && GetThemeMetric(kThemeMetricScrollBarWidth, &width) != noErr)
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
        // With a top of 0 and a bar 30 high, top becomes 30 and 30 is answered.
        r.top = static_cast<int16_t>(r.top + added);
    }
    *usable = r;
    return added;
}
