/*
 * Makes dialogs from the application's templates, taking a larger variant where the main screen
 * has room for it and the resource exists, and places them on that screen. The low-memory alert
 * uses its template as it is and stays in the window table only while its modal loop runs.
 */
#include "shell/windows/DialogHelpers.h"

#include <kzmac/Dialogs.h>
#include <kzmac/QDDevices.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Resources.h>

#include "shell/globals/GrowZoneState.h"
#include "shell/processes/Scheduler.h"
#include "shell/windows/WindowTable.h"
#include "storage/StorageErrors.h"

bool gSuppressNextDialogShow = false;

namespace {

constexpr ResType kDialogTemplateType = 0x444C4F47; // 'DLOG'
constexpr int32_t kModalWindowType = 4;
constexpr int16_t kRingInset = -4;
constexpr int16_t kRingCorner = 16;
constexpr int16_t kRingPen = 3;
constexpr int16_t kDefaultButton = 1;

// With resource loading off, GetResource finds the template without reading its data. Loading must
// go back on at once, or later resource calls would hand out empty handles.
bool HasDialogTemplate(int16_t id) {
    SetResLoad(false);
    Handle h = GetResource(kDialogTemplateType, id);
    SetResLoad(true);
    return h != nullptr;
}

Rect MainScreenBounds() {
    GDHandle main = GetMainDevice();
    if (main && *main) return (*main)->gdRect;
    // Rect lists top, left, bottom, right, so without a main device the screen counts as 1024 wide
    // and 768 high.
    return Rect{0, 0, 768, 1024};
}

} // namespace

void RunLowMemoryDialog() {
    DialogRef dialog = GetNewDialog(kLowMemoryDialogId, nullptr, kFirstWindowOfClass);
    if (!dialog) return;
    WindowRef window = GetDialogWindow(dialog);
    RegisterWindow(window, GetCurrentProcessSlot(), kModalWindowType, nullptr, 0);
    DialogItemIndex hit = 0;
    do {
        ModalDialog(nullptr, &hit);
    } while (hit != kLowMemoryDialogOk && hit != 0);
    UnregisterWindow(window);
    DisposeDialog(dialog);
}

DialogRef GetNewDialogCentered(int16_t id, void* storage, WindowRef behind) {
    const int16_t lastError = gLastError;
    GrafPtr port = nullptr;
    GetPort(&port);
    const Rect screen = MainScreenBounds();
    const int32_t width = screen.right - screen.left;
    const int32_t height = screen.bottom - screen.top;
    int16_t templateId = id;
    // On a 1024 by 768 screen, id 200 tries 6200, then 5200, then 200 itself. The INT16_MAX test
    // keeps the sum within 16 bits.
    if (width >= 800 && height >= 600 && id <= INT16_MAX - kLargeScreenDialogOffset &&
        HasDialogTemplate(static_cast<int16_t>(id + kLargeScreenDialogOffset))) {
        templateId = static_cast<int16_t>(id + kLargeScreenDialogOffset);
    } else if (id < 5000 && width >= 640 && height >= 480 &&
               HasDialogTemplate(static_cast<int16_t>(id + kMediumScreenDialogOffset))) {
        templateId = static_cast<int16_t>(id + kMediumScreenDialogOffset);
    }
    DialogRef dialog = GetNewDialog(templateId, storage, behind);
    if (dialog) {
        WindowRef window = GetDialogWindow(dialog);
        Rect frame{};
        GetWindowBounds(window, kWindowContentRgn, &frame);
        const int32_t w = frame.right - frame.left;
        const int32_t h = frame.bottom - frame.top;
        // A 400 by 300 window on a 1024 by 768 screen at the origin gets left (1024 - 400) / 2 =
        // 312 and top (768 - 300 - 20) / 3 + 20 = 169.
        const int32_t left = screen.left + (width - w) / 2;
        const int32_t top =
            screen.top + (height - h - kCentringMenuBarHeight) / 3 + kCentringMenuBarHeight;
        MoveWindow(window, static_cast<int16_t>(left), static_cast<int16_t>(top), false);
        if (gSuppressNextDialogShow) {
            gSuppressNextDialogShow = false;
        } else {
            ShowAppWindow(window);
        }
        SelectAppWindow(window);
    }
    SetPort(port);
    gLastError = lastError;
    return dialog;
}

void DrawDefaultButtonRing(DialogRef dialog, int16_t) {
    if (!dialog) return;
    DialogItemType type = 0;
    Handle item = nullptr;
    Rect box{0, 0, 0, 0};
    GetDialogItem(dialog, kDefaultButton, &type, &item, &box);
    // The negative inset grows the box by 4 pixels and the 3-pixel pen draws inside it, which
    // leaves 1 pixel clear around the button.
    InsetRect(&box, kRingInset, kRingInset);
    PenState pen;
    GetPenState(&pen);
    // The pen state does not hold the fore colour, so that is saved separately.
    RGBColor fore;
    GetForeColor(&fore);
    PenSize(kRingPen, kRingPen);
    ForeColor(blackColor);
    FrameRoundRect(&box, kRingCorner, kRingCorner);
    RGBForeColor(&fore);
    SetPenState(&pen);
}
