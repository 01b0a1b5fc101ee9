/*
 * Holds the tool bar's window, drop-down window and kind, and turns menu-bar clicks into menu
 * choices. AdoptWindow sets window and kind together and CloseWindow clears both, so the kind is
 * -1 while no window is held, and the height follows from the kind.
 */
#include "shell/windows/ToolBarKz.h"

#include <kzmac/MacWindows.h>
#include <kzmac/Menus.h>
#include <kzmac/QDPorts.h>

#include "shell/windows/WindowDisposal.h"

ToolBarKz* gToolBar = nullptr;

namespace {

constexpr int16_t kCompactHeight = 30;
constexpr int16_t kTallHeight = 55;
constexpr int16_t kCompactKind = 2;

} // namespace

void ToolBarKz::CloseDropDownWindow() {
    if (fDropDownWindow) HideAndDisposeWindow(fDropDownWindow);
    fDropDownWindow = nullptr;
}

int16_t ToolBarKz::GetHeight(int16_t kind) const {
    // Without a bar fKind is -1 too, so the height falls through to 0.
    if (kind == -1) kind = fKind;
    if (kind == kCompactKind) return kCompactHeight;
    if (kind == 0 || kind == 1) return kTallHeight;
    return 0;
}

void ToolBarKz::CloseWindow() {
    CloseDropDownWindow();
    if (fWindow) HideAndDisposeWindow(fWindow);
    fWindow = nullptr;
    fKind = -1;
}

void ToolBarKz::ShowWindow() {
    if (fWindow && !IsWindowVisible(fWindow)) ::ShowWindow(fWindow);
}

void ToolBarKz::AdoptWindow(WindowRef window, int16_t kind) {
    fWindow = window;
    fKind = window ? kind : -1;
}

void ToolBarKz::DrawWindow(WindowRef window) {
    if (!window || window != fWindow) return;
    Rect bounds{};
    GetWindowPortBounds(window, &bounds);
    // The caller's port is put back after the painting.
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(GetWindowPort(window));
    EraseRect(&bounds);
    SetPort(saved);
}

void ToolBarKz::ResetFlags() {
    fReevaluatePending = 0;
    fSettings[0] = fSettings[1] = fSettings[2] = 0;
    fCountsAsAbsent = 0;
    fSpace = 0;
}

int32_t MenuSelectWithToolBar(const EventRecord* event) {
    if (!event) return 0;
    // Here the when field holds a menu choice, not a time, so no menu is tracked.
    if (event->message == kToolBarChoiceMessage) return int32_t(event->when);
    return MenuSelect(event->where);
}
