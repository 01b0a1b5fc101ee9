// What windows keep beside their record: the group they were put into, the sheet parent, the
// collapse state, the reference constant and the update region; and the window calls built on
// the record's public side (creation by class, the drags, the beeps).
#include <kzmac/CarbonEvents.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QuickDraw.h>
#include <kzmac/Test.h>

#include <map>

#include "WindowState.h"

struct OpaqueWindowGroupRef {
    WindowClass windowClass;
};

namespace {

constexpr OSStatus kErrInvalidWindowRef = -5600;
constexpr WindowClass kLastStandardClass = 21;

struct Extras {
    WindowGroupRef group = nullptr; // null: the group of the window's class
    WindowRef sheetParent = nullptr;
    bool collapsed = false;
    int32_t refCon = 0;
    RgnHandle update = nullptr; // local coordinates; meaningful only while an update is pending
    bool wholeContent = true;   // the pending update covers the whole content
    WindowAttributes attributes = 0;
    bool hilited = false;
    WindowActivationScope scope = kWindowActivationScopeAll;
};

std::map<WindowRef, Extras>& Table() {
    static std::map<WindowRef, Extras> table;
    return table;
}

OpaqueWindowGroupRef gGroups[kLastStandardClass + 1];
WindowRef gFocus = nullptr;
int gBeeps = 0;

Extras* Of(WindowRef window) {
    if (!IsValidWindowPtr(window)) return nullptr;
    try {
        return &Table()[window];
    } catch (...) {
        return nullptr;
    }
}

Point ContentOrigin(WindowRef window) {
    Rect content{};
    GetWindowBounds(window, kWindowContentRgn, &content);
    return Point{content.top, content.left};
}

// Follows the mouse until the button is released; the distance moved, in global coordinates.
bool TrackDrag(Point start, Point* delta) {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    CGrafPtr scratch = CreateNewPort();
    if (!scratch) return false;
    SetPort(scratch); // a port at the screen's origin: its local points are global
    Point where = start;
    MouseTrackingResult result = kMouseTrackingMouseDown;
    while (result != kMouseTrackingMouseUp) {
        if (TrackMouseLocationWithOptions(scratch, 0, kEventDurationForever, &where, nullptr,
                                          &result) != noErr)
            break;
    }
    if (saved) SetPort(saved);
    DisposePort(scratch);
    delta->h = static_cast<int16_t>(where.h - start.h);
    delta->v = static_cast<int16_t>(where.v - start.v);
    return true;
}

bool Holds(const Rect& r, Point p) {
    return p.h >= r.left && p.h < r.right && p.v >= r.top && p.v < r.bottom;
}

} // namespace

namespace kzplat {

int Beeps() {
    return gBeeps;
}

namespace windows {

void ForgetExtras(WindowRef window, bool release) {
    auto it = Table().find(window);
    if (it == Table().end()) return;
    if (release && it->second.update) DisposeRgn(it->second.update);
    Table().erase(it);
    if (gFocus == window) gFocus = nullptr;
    for (auto& [w, extras] : Table())
        if (extras.sheetParent == window) extras.sheetParent = nullptr;
}

void ResetExtras() {
    Table().clear();
    gFocus = nullptr;
    gBeeps = 0;
}

} // namespace windows

} // namespace kzplat

extern "C" {

OSStatus CreateNewWindow(WindowClass windowClass, WindowAttributes attributes,
                         const Rect* contentBounds, WindowRef* outWindow) {
    if (!contentBounds || !outWindow) return paramErr;
    *outWindow = kzplat::windows::NewWindow(*contentBounds);
    if (!*outWindow) return memFullErr;
    kzplat::windows::SetClass(*outWindow, windowClass);
    if (Extras* e = Of(*outWindow)) {
        e->attributes = attributes;
        if (windowClass == kFloatingWindowClass || windowClass == kUtilityWindowClass ||
            windowClass == kToolbarWindowClass || windowClass == kHelpWindowClass)
            e->scope = kWindowActivationScopeIndependent;
    }
    HideWindow(*outWindow);
    return noErr;
}

OSStatus GetWindowAttributes(WindowRef window, WindowAttributes* outAttributes) {
    Extras* e = Of(window);
    if (!e) return kErrInvalidWindowRef;
    if (!outAttributes) return paramErr;
    *outAttributes = e->attributes;
    return noErr;
}

int16_t GetWVariant(WindowRef window) {
    Extras* e = Of(window);
    if (!e) return 0;
    int16_t variant = 0;
    if (e->attributes & kWindowResizableAttribute) variant |= 2;
    if (e->attributes & kWindowFullZoomAttribute) variant |= 4;
    if (e->attributes & kWindowSideTitlebarAttribute) variant |= 8;
    return variant;
}

void HiliteWindow(WindowRef window, Boolean fHilite) {
    if (Extras* e = Of(window)) e->hilited = fHilite != 0;
}

Boolean IsWindowHilited(WindowRef window) {
    auto it = Table().find(window);
    return IsValidWindowPtr(window) && it != Table().end() && it->second.hilited;
}

OSStatus SetWindowActivationScope(WindowRef inWindow, WindowActivationScope inScope) {
    Extras* e = Of(inWindow);
    if (!e) return kErrInvalidWindowRef;
    e->scope = inScope;
    return noErr;
}

OSStatus GetWindowActivationScope(WindowRef inWindow, WindowActivationScope* outScope) {
    Extras* e = Of(inWindow);
    if (!e) return kErrInvalidWindowRef;
    if (!outScope) return paramErr;
    *outScope = e->scope;
    return noErr;
}

WindowGroupRef GetWindowGroupOfClass(WindowClass windowClass) {
    if (windowClass < 1 || windowClass > kLastStandardClass) return nullptr;
    gGroups[windowClass].windowClass = windowClass;
    return &gGroups[windowClass];
}

WindowGroupRef GetWindowGroup(WindowRef inWindow) {
    Extras* e = Of(inWindow);
    if (!e) return nullptr;
    if (e->group) return e->group;
    WindowClass c = 0;
    GetWindowClass(inWindow, &c);
    return GetWindowGroupOfClass(c);
}

OSStatus SetWindowGroup(WindowRef inWindow, WindowGroupRef inNewGroup) {
    Extras* e = Of(inWindow);
    if (!e) return kErrInvalidWindowRef;
    e->group = inNewGroup;
    return noErr;
}

Boolean IsWindowContainedInGroup(WindowRef inWindow, WindowGroupRef inGroup) {
    return inGroup && GetWindowGroup(inWindow) == inGroup;
}

OSStatus SetUserFocusWindow(WindowRef inWindow) {
    if (inWindow && !IsValidWindowPtr(inWindow)) return kErrInvalidWindowRef;
    gFocus = inWindow;
    return noErr;
}

WindowRef GetUserFocusWindow(void) {
    return IsValidWindowPtr(gFocus) ? gFocus : nullptr;
}

OSStatus ShowSheetWindow(WindowRef inSheet, WindowRef inParentWindow) {
    Extras* e = Of(inSheet);
    if (!e || !IsValidWindowPtr(inParentWindow)) return kErrInvalidWindowRef;
    e->sheetParent = inParentWindow;
    ShowWindow(inSheet);
    return noErr;
}

OSStatus HideSheetWindow(WindowRef inSheet) {
    Extras* e = Of(inSheet);
    if (!e) return kErrInvalidWindowRef;
    e->sheetParent = nullptr;
    HideWindow(inSheet);
    return noErr;
}

OSStatus GetSheetWindowParent(WindowRef inSheet, WindowRef* outParentWindow) {
    Extras* e = Of(inSheet);
    if (outParentWindow) *outParentWindow = e ? e->sheetParent : nullptr;
    return e ? noErr : kErrInvalidWindowRef;
}

Boolean IsWindowCollapsed(WindowRef window) {
    auto it = Table().find(window);
    return IsValidWindowPtr(window) && it != Table().end() && it->second.collapsed;
}

OSStatus CollapseWindow(WindowRef window, Boolean collapse) {
    Extras* e = Of(window);
    if (!e) return kErrInvalidWindowRef;
    e->collapsed = collapse != 0;
    return noErr;
}

int32_t GetWRefCon(WindowRef window) {
    auto it = Table().find(window);
    return IsValidWindowPtr(window) && it != Table().end() ? it->second.refCon : 0;
}

void SetWRefCon(WindowRef window, int32_t data) {
    if (Extras* e = Of(window)) e->refCon = data;
}

void InvalWindowRgn(WindowRef window, RgnHandle region) {
    Extras* e = Of(window);
    if (!e || !region) return;
    if (!kzplat::windows::UpdatePending(window)) {
        e->wholeContent = false;
        if (e->update) SetEmptyRgn(e->update);
    }
    if (e->wholeContent) return;
    if (!e->update) e->update = NewRgn();
    if (!e->update) return;
    UnionRgn(e->update, region, e->update);
    kzplat::windows::Invalidate(window);
}

void InvalWindowRect(WindowRef window, const Rect* bounds) {
    if (!bounds) return;
    RgnHandle r = NewRgn();
    if (!r) return;
    RectRgn(r, bounds);
    InvalWindowRgn(window, r);
    DisposeRgn(r);
}

void ValidWindowRect(WindowRef window, const Rect* bounds) {
    Extras* e = Of(window);
    if (!e || !bounds || !kzplat::windows::UpdatePending(window)) return;
    if (e->wholeContent) {
        if (!e->update) e->update = NewRgn();
        if (!e->update) return;
        Rect content{};
        GetWindowPortBounds(window, &content);
        RectRgn(e->update, &content);
        e->wholeContent = false;
    }
    if (!e->update) return;
    RgnHandle r = NewRgn();
    if (!r) return;
    RectRgn(r, bounds);
    DiffRgn(e->update, r, e->update);
    DisposeRgn(r);
}

OSStatus GetWindowRegion(WindowRef window, WindowRegionCode inRegionCode, RgnHandle ioWinRgn) {
    if (!IsValidWindowPtr(window)) return kErrInvalidWindowRef;
    if (!ioWinRgn) return paramErr;
    Rect bounds{};
    if (inRegionCode == kWindowContentRgn || inRegionCode == kWindowStructureRgn) {
        GetWindowBounds(window, inRegionCode, &bounds);
        RectRgn(ioWinRgn, &bounds);
        return noErr;
    }
    if (inRegionCode != kWindowUpdateRgn) return paramErr;
    SetEmptyRgn(ioWinRgn);
    if (!kzplat::windows::UpdatePending(window)) return noErr;
    Extras* e = Of(window);
    if (!e || e->wholeContent) {
        GetWindowBounds(window, kWindowContentRgn, &bounds);
        RectRgn(ioWinRgn, &bounds);
        return noErr;
    }
    if (e->update) CopyRgn(e->update, ioWinRgn);
    const Point origin = ContentOrigin(window);
    OffsetRgn(ioWinRgn, origin.h, origin.v);
    return noErr;
}

Rect* GetWindowPortBounds(WindowRef window, Rect* bounds) {
    if (!bounds) return nullptr;
    *bounds = Rect{0, 0, 0, 0};
    CGrafPtr port = GetWindowPort(window);
    if (port) GetPortBounds(port, bounds);
    return bounds;
}

void DragWindow(WindowRef window, Point startPt, const Rect* boundsRect) {
    if (!IsValidWindowPtr(window)) return;
    Point delta{};
    if (!TrackDrag(startPt, &delta)) return;
    const Point end{static_cast<int16_t>(startPt.v + delta.v),
                    static_cast<int16_t>(startPt.h + delta.h)};
    if (boundsRect && !Holds(*boundsRect, end)) return;
    Rect content{};
    GetWindowBounds(window, kWindowContentRgn, &content);
    MoveWindow(window, static_cast<int16_t>(content.left + delta.h),
               static_cast<int16_t>(content.top + delta.v), false);
}

int32_t DragGrayRgn(RgnHandle, Point startPt, const Rect*, const Rect* slopRect, int16_t axis,
                    DragGrayRgnUPP) {
    Point delta{};
    if (!TrackDrag(startPt, &delta)) return kDragGrayRgnOutside;
    const Point end{static_cast<int16_t>(startPt.v + delta.v),
                    static_cast<int16_t>(startPt.h + delta.h)};
    if (slopRect && !Holds(*slopRect, end)) return kDragGrayRgnOutside;
    if (axis == hAxisOnly) delta.v = 0;
    if (axis == vAxisOnly) delta.h = 0;
    return static_cast<int32_t>((uint32_t(uint16_t(delta.v)) << 16) | uint16_t(delta.h));
}

void SysBeep(int16_t) {
    ++gBeeps;
}

} // extern "C"
