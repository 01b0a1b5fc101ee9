#include "shell/windows/AppWindows.h"

#include <kzmac/MacWindows.h>

#include "shell/windows/WindowTable.h"

bool gApplicationInBackground = false;

namespace {

constexpr WindowKindEntry kKinds[kWindowKindCount] = {
    {0x54424B7A, 1}, // 'TBKz' the tool bar window
    {0x444C4B7A, 0}, // 'DLKz' built-in dialogs
    {0x55534552, 0}, // 'USER'
    {0x5441424C, 0}, // 'TABL'
};

bool gRegistryMade = false;
WindowRef gLastFront = nullptr;
bool gSwitching = false;

bool IsDocumentLayer(int32_t type) {
    return type == 1 || type == 4;
}

WindowRecord* RecordOf(WindowRef window) {
    WindowRecord* e = nullptr;
    FindWindowRecord(window, &e, false);
    return e;
}

void ApplyToKindWindows(int32_t group) {
    for (int16_t n = 1; n <= GetWindowTableCount(); ++n)
        if (WindowRecord* e = GetWindowTableEntry(n); e && e->kindCode != 0)
            ApplyPaletteGroup(e, group);
}

} // namespace

void InitWindowKindRegistry() {
    gRegistryMade = true;
}

int16_t FindWindowKind(OSType code) {
    if (!gRegistryMade) return -1;
    for (int16_t i = 0; i < kWindowKindCount; ++i)
        if (kKinds[i].code == code) return i;
    return -1;
}

int16_t CountWindowKinds() {
    return gRegistryMade ? kWindowKindCount : 0;
}

WindowRef GetFrontDocumentWindow() {
    for (WindowRef w = FrontWindow(); w; w = GetNextWindow(w))
        if (IsWindowVisible(w) && !IsWindowCollapsed(w) && IsDocumentLayer(GetWindowTypeCode(w)))
            return w;
    return nullptr;
}

WindowRef GetFrontWindowExceptToolBar() {
    for (WindowRef w = FrontWindow(); w; w = GetNextWindow(w))
        if (IsWindowVisible(w) && GetWindowTypeCode(w) != 2) return w;
    return nullptr;
}

WindowRef GetFrontDocumentOrPopupWindow() {
    for (WindowRef w = FrontWindow(); w; w = GetNextWindow(w))
        if (IsWindowVisible(w) &&
            (IsDocumentLayer(GetWindowTypeCode(w)) || GetWRefCon(w) == kDropDownWindowRefCon))
            return w;
    return nullptr;
}

void ApplyPaletteGroup(WindowRecord* record, int32_t group) {
    if (!record || record->paletteGroup == 0) return;
    WindowRef w = record->window;
    if (record->paletteGroup == group) {
        if (!IsWindowVisible(w)) {
            record->hiddenByPaletteSwitch = 0;
            ShowWindow(w);
        }
    } else if (IsWindowVisible(w)) {
        record->hiddenByPaletteSwitch = 1;
        HideWindow(w);
    }
}

void HideAllPaletteGroups() {
    ApplyToKindWindows(-1);
}

void SwitchPalettesForFrontWindow(bool force) {
    if (gSwitching) return;
    gSwitching = true;
    if (force) gLastFront = nullptr;
    WindowRef front = nullptr;
    for (WindowRef w = FrontWindow(); w && !gApplicationInBackground; w = GetNextWindow(w)) {
        if (IsWindowVisible(w) && !IsWindowCollapsed(w) && IsDocumentLayer(GetWindowTypeCode(w))) {
            front = w;
            break;
        }
    }
    if (front != gLastFront || force) {
        gLastFront = front;
        WindowRecord* e = front ? RecordOf(front) : nullptr;
        if (gApplicationInBackground || !e || e->kindCode == 0)
            ApplyToKindWindows(-1);
        else if (e->paletteGroup == 0)
            ApplyToKindWindows(static_cast<int32_t>(e->kindCode));
    }
    gSwitching = false;
}

void ForgetLastFrontWindow(WindowRef window) {
    if (gLastFront == window) gLastFront = nullptr;
}

void ForwardSelectingClick(WindowRef, const EventRecord&) {}

void ResetAppWindows() {
    gApplicationInBackground = false;
    gRegistryMade = false;
    gLastFront = nullptr;
    gSwitching = false;
}
