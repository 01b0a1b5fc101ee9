// Windows and push buttons kept in the low arena, each kind behind its live registry, so a
// stale or forged reference is refused before it is read.
#include <kzmac/Controls.h>
#include <kzmac/LowAlloc.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QuickDraw.h>
#include <kzmac/Test.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <set>
#include <vector>

#include <kzmac/CarbonEvents.h>

#include "QuickDrawState.h"
#include "WindowPorts.h"
#include "WindowState.h"

namespace {

constexpr OSStatus kErrInvalidWindowRef = -5600;
constexpr int16_t kCharWidth = 7;
constexpr int16_t kBaseLineAbove = 5;

struct Control;

struct Window {
    Rect content;
    Str255 title = {0};
    CGrafPtr port = nullptr;
    bool updatePending = true;
    bool visible = true;
    int16_t kind = kApplicationWindowKind;
    WindowClass windowClass = kDocumentWindowClass;
    void* palette = nullptr;
    std::vector<Control*> controls; // creation order
};

struct Control {
    Window* owner;
    Rect bounds;
    Str255 title;
    bool visible;
    ControlID id{0, 0};
};

struct State {
    std::vector<Window*> windows; // front to back
    std::set<Control*> controls;
};

State& S() {
    static State state;
    return state;
}

Window* LiveWindow(WindowRef ref) {
    auto* w = reinterpret_cast<Window*>(ref);
    const auto& all = S().windows;
    return std::find(all.begin(), all.end(), w) != all.end() ? w : nullptr;
}

Control* LiveControl(ControlRef ref) {
    auto* c = reinterpret_cast<Control*>(ref);
    return S().controls.count(c) ? c : nullptr;
}

template <typename T> T* MakeLow() {
    void* block = KzLowAlloc(sizeof(T));
    return block ? new (block) T() : nullptr;
}

template <typename T> void FreeLow(T* object) {
    object->~T();
    KzLowFree(object);
}

void FreeControl(Control* c) {
    S().controls.erase(c);
    FreeLow(c);
}

// withPort false: the ports are being reset as a whole, and their handles are already gone.
void Dispose(Window* w, bool withPort) {
    kzplat::windows::ForgetExtras(reinterpret_cast<WindowRef>(w), withPort);
    for (Control* c : w->controls)
        FreeControl(c);
    if (withPort) kzplat::ports::DisposeWindowPort(w->port);
    auto& all = S().windows;
    all.erase(std::find(all.begin(), all.end(), w));
    FreeLow(w);
}

bool Holds(const Rect& r, Point p) {
    return p.h >= r.left && p.h < r.right && p.v >= r.top && p.v < r.bottom;
}

} // namespace

namespace kzplat::windows {

WindowRef NewWindow(const Rect& content) {
    Window* w = MakeLow<Window>();
    if (!w) return nullptr;
    w->port = ports::NewWindowPort(content);
    if (!w->port) {
        FreeLow(w);
        return nullptr;
    }
    try {
        S().windows.insert(S().windows.begin(), w);
    } catch (...) {
        ports::DisposeWindowPort(w->port);
        FreeLow(w);
        return nullptr;
    }
    w->content = content;
    return reinterpret_cast<WindowRef>(w);
}

void DisposeWindow(WindowRef ref) {
    if (Window* w = LiveWindow(ref)) Dispose(w, true);
}

bool UpdatePending(WindowRef ref) {
    Window* w = LiveWindow(ref);
    return w && w->updatePending;
}

int CountControls(WindowRef ref) {
    Window* w = LiveWindow(ref);
    return w ? static_cast<int>(w->controls.size()) : 0;
}

ControlRef ControlAt(WindowRef ref, int index) {
    Window* w = LiveWindow(ref);
    if (!w || index < 0 || index >= static_cast<int>(w->controls.size())) return nullptr;
    return reinterpret_cast<ControlRef>(w->controls[index]);
}

ControlRef ControlWithNumber(WindowRef ref, int32_t number) {
    Window* w = LiveWindow(ref);
    if (!w) return nullptr;
    for (Control* c : w->controls)
        if (c->id.id == number) return reinterpret_cast<ControlRef>(c);
    return nullptr;
}

void Reset() {
    while (!S().windows.empty())
        Dispose(S().windows.front(), false);
    ResetExtras();
}

void PlaceBehind(WindowRef ref, WindowRef behind) {
    Window* w = LiveWindow(ref);
    if (!w || behind == ref) return;
    auto& all = S().windows;
    all.erase(std::find(all.begin(), all.end(), w));
    if (behind == kFirstWindowOfClass) {
        all.insert(all.begin(), w);
    } else if (Window* b = LiveWindow(behind)) {
        all.insert(std::find(all.begin(), all.end(), b) + 1, w);
    } else {
        all.push_back(w);
    }
}

void SetClass(WindowRef ref, WindowClass windowClass) {
    if (Window* w = LiveWindow(ref)) w->windowClass = windowClass;
}

void Invalidate(WindowRef ref) {
    if (Window* w = LiveWindow(ref)) w->updatePending = true;
}

void* Palette(WindowRef ref) {
    Window* w = LiveWindow(ref);
    return w ? w->palette : nullptr;
}

void SetPalette(WindowRef ref, void* palette) {
    if (Window* w = LiveWindow(ref)) w->palette = palette;
}

void ForgetPalette(void* palette) {
    for (Window* w : S().windows)
        if (w->palette == palette) w->palette = nullptr;
}

} // namespace kzplat::windows

namespace kzplat {

WindowRef NewTestWindow(const Rect& content) {
    return windows::NewWindow(content);
}

void DisposeTestWindow(WindowRef window) {
    windows::DisposeWindow(window);
}

} // namespace kzplat

extern "C" {

WindowPartCode FindWindow(Point thePoint, WindowRef* window) {
    if (window) *window = nullptr;
    // The menu bar lies above every window.
    if (thePoint.v >= 0 && thePoint.v < kMenuBarHeight) return inMenuBar;
    for (Window* w : S().windows) {
        if (!w->visible) continue;
        Rect structure = w->content;
        structure.top = static_cast<int16_t>(structure.top - kWindowTitleBarHeight);
        if (!Holds(structure, thePoint)) continue;
        if (window) *window = reinterpret_cast<WindowRef>(w);
        return Holds(w->content, thePoint) ? inContent : inDrag;
    }
    return inDesk;
}

Boolean IsValidWindowPtr(WindowRef window) {
    return LiveWindow(window) != nullptr;
}

CGrafPtr GetWindowPort(WindowRef window) {
    Window* w = LiveWindow(window);
    return w ? w->port : nullptr;
}

WindowRef GetWindowFromPort(CGrafPtr port) {
    if (!port) return nullptr;
    for (Window* w : S().windows)
        if (w->port == port) return reinterpret_cast<WindowRef>(w);
    return nullptr;
}

OSStatus GetWindowBounds(WindowRef window, WindowRegionCode regionCode, Rect* globalBounds) {
    Window* w = LiveWindow(window);
    if (!w) return kErrInvalidWindowRef;
    if (!globalBounds || (regionCode != kWindowContentRgn && regionCode != kWindowStructureRgn))
        return paramErr;
    *globalBounds = w->content;
    if (regionCode == kWindowStructureRgn)
        globalBounds->top = static_cast<int16_t>(globalBounds->top - kWindowTitleBarHeight);
    return noErr;
}

void SetWTitle(WindowRef window, ConstStr255Param title) {
    Window* w = LiveWindow(window);
    if (!w) return;
    const size_t n = title ? title[0] : 0;
    w->title[0] = static_cast<uint8_t>(n);
    if (n) std::memcpy(w->title + 1, title + 1, n);
}

void GetWTitle(WindowRef window, Str255 title) {
    if (!title) return;
    title[0] = 0;
    if (Window* w = LiveWindow(window)) std::memcpy(title, w->title, size_t{w->title[0]} + 1);
}

void DisposeWindow(WindowRef window) {
    kzplat::windows::DisposeWindow(window);
}

WindowRef GetNextWindow(WindowRef window) {
    const auto& all = S().windows;
    const auto it = std::find(all.begin(), all.end(), LiveWindow(window));
    if (it == all.end() || it + 1 == all.end()) return nullptr;
    return reinterpret_cast<WindowRef>(*(it + 1));
}

WindowRef FrontWindow(void) {
    return S().windows.empty() ? nullptr : reinterpret_cast<WindowRef>(S().windows.front());
}

void ShowWindow(WindowRef window) {
    if (Window* w = LiveWindow(window); w && !w->visible) {
        w->visible = true;
        w->updatePending = true;
    }
}

void HideWindow(WindowRef window) {
    if (Window* w = LiveWindow(window)) w->visible = false;
}

Boolean IsWindowVisible(WindowRef window) {
    Window* w = LiveWindow(window);
    return w && w->visible;
}

void MoveWindow(WindowRef window, int16_t hGlobal, int16_t vGlobal, Boolean front) {
    Window* w = LiveWindow(window);
    if (!w) return;
    const int16_t width = static_cast<int16_t>(w->content.right - w->content.left);
    const int16_t height = static_cast<int16_t>(w->content.bottom - w->content.top);
    w->content = Rect{vGlobal, hGlobal, kzplat::qd::Clamp16(int32_t{vGlobal} + height),
                      kzplat::qd::Clamp16(int32_t{hGlobal} + width)};
    kzplat::ports::MoveWindowPort(w->port, w->content);
    if (front) SelectWindow(window);
}

void SizeWindow(WindowRef window, int16_t width, int16_t height, Boolean) {
    Window* w = LiveWindow(window);
    if (!w || width < 0 || height < 0) return;
    w->content.bottom = kzplat::qd::Clamp16(int32_t{w->content.top} + height);
    w->content.right = kzplat::qd::Clamp16(int32_t{w->content.left} + width);
    kzplat::ports::ResizeWindowPort(w->port, w->content);
}

void SelectWindow(WindowRef window) {
    Window* w = LiveWindow(window);
    if (!w) return;
    auto& all = S().windows;
    all.erase(std::find(all.begin(), all.end(), w));
    all.insert(all.begin(), w);
}

void BringToFront(WindowRef window) {
    SelectWindow(window);
}

OSStatus GetWindowClass(WindowRef window, WindowClass* outClass) {
    Window* w = LiveWindow(window);
    if (!w) return kErrInvalidWindowRef;
    if (!outClass) return paramErr;
    *outClass = w->windowClass;
    return noErr;
}

int16_t GetWindowKind(WindowRef window) {
    Window* w = LiveWindow(window);
    return w ? w->kind : 0;
}

void SetWindowKind(WindowRef window, int16_t kind) {
    if (Window* w = LiveWindow(window)) w->kind = kind;
}

Boolean TrackBox(WindowRef window, Point, WindowPartCode) {
    Window* w = LiveWindow(window);
    if (!w) return false;
    Point where{};
    MouseTrackingResult result = kMouseTrackingMouseDown;
    while (result != kMouseTrackingMouseUp) {
        if (TrackMouseLocationWithOptions(w->port, 0, kEventDurationForever, &where, nullptr,
                                          &result) != noErr)
            return false;
    }
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(w->port);
    LocalToGlobal(&where);
    SetPort(saved);
    const int16_t left = static_cast<int16_t>(w->content.left + kZoomBoxLeft);
    const int16_t top = static_cast<int16_t>(w->content.top - kWindowTitleBarHeight + kZoomBoxTop);
    return Holds(Rect{top, left, static_cast<int16_t>(top + kZoomBoxSize),
                      static_cast<int16_t>(left + kZoomBoxSize)},
                 where);
}

void BeginUpdate(WindowRef window) {
    if (Window* w = LiveWindow(window)) w->updatePending = false;
}

void EndUpdate(WindowRef window) {
    if (Window* w = LiveWindow(window)) w->updatePending = false;
}

ControlRef NewControl(WindowRef owningWindow, const Rect* boundsRect, ConstStr255Param controlTitle,
                      Boolean initiallyVisible, int16_t, int16_t, int16_t, int16_t procID, long) {
    Window* w = LiveWindow(owningWindow);
    if (!w || !boundsRect || (procID != kControlPushButtonProc && procID != pushButProc))
        return nullptr;
    Control* c = MakeLow<Control>();
    if (!c) return nullptr;
    try {
        S().controls.insert(c);
        w->controls.push_back(c);
    } catch (...) {
        S().controls.erase(c);
        FreeLow(c);
        return nullptr;
    }
    c->owner = w;
    c->bounds = *boundsRect;
    c->visible = initiallyVisible != 0;
    c->title[0] = 0;
    if (controlTitle) std::memcpy(c->title, controlTitle, controlTitle[0] + 1u);
    return reinterpret_cast<ControlRef>(c);
}

void DisposeControl(ControlRef theControl) {
    Control* c = LiveControl(theControl);
    if (!c) return;
    auto& list = c->owner->controls;
    list.erase(std::find(list.begin(), list.end(), c));
    FreeControl(c);
}

Boolean IsValidControlHandle(ControlRef theControl) {
    return LiveControl(theControl) != nullptr;
}

WindowRef GetControlOwner(ControlRef control) {
    Control* c = LiveControl(control);
    return c ? reinterpret_cast<WindowRef>(c->owner) : nullptr;
}

OSStatus GetBestControlRect(ControlRef inControl, Rect* outRect, int16_t* outBaseLineOffset) {
    Control* c = LiveControl(inControl);
    if (!c) return controlHandleInvalidErr;
    if (!outRect) return paramErr;
    const int width =
        std::max<int>(kPushButtonMinWidth, c->title[0] * kCharWidth + 2 * kPushButtonTitleMargin);
    outRect->top = c->bounds.top;
    outRect->left = c->bounds.left;
    outRect->bottom = static_cast<int16_t>(c->bounds.top + kPushButtonHeight);
    outRect->right = static_cast<int16_t>(c->bounds.left + width);
    if (outBaseLineOffset) *outBaseLineOffset = -kBaseLineAbove;
    return noErr;
}

void SetControlBounds(ControlRef theControl, const Rect* bounds) {
    Control* c = LiveControl(theControl);
    if (c && bounds) c->bounds = *bounds;
}

Rect* GetControlBounds(ControlRef theControl, Rect* bounds) {
    Control* c = LiveControl(theControl);
    if (!c || !bounds) return nullptr;
    *bounds = c->bounds;
    return bounds;
}

void MoveControl(ControlRef theControl, int16_t h, int16_t v) {
    Control* c = LiveControl(theControl);
    if (!c) return;
    OffsetRect(&c->bounds, static_cast<int16_t>(h - c->bounds.left),
               static_cast<int16_t>(v - c->bounds.top));
}

OSStatus SetControlID(ControlRef inControl, const ControlID* inID) {
    Control* c = LiveControl(inControl);
    if (!c) return controlHandleInvalidErr;
    if (!inID) return paramErr;
    c->id = *inID;
    return noErr;
}

OSStatus GetControlID(ControlRef inControl, ControlID* outID) {
    Control* c = LiveControl(inControl);
    if (!c) return controlHandleInvalidErr;
    if (!outID) return paramErr;
    *outID = c->id;
    return noErr;
}

OSStatus GetControlByID(WindowRef inWindow, const ControlID* inID, ControlRef* outControl) {
    if (outControl) *outControl = nullptr;
    Window* w = LiveWindow(inWindow);
    if (!w) return kErrInvalidWindowRef;
    if (!inID || !outControl) return paramErr;
    for (Control* c : w->controls)
        if (c->id.signature == inID->signature && c->id.id == inID->id) {
            *outControl = reinterpret_cast<ControlRef>(c);
            return noErr;
        }
    return errUnknownControl;
}

ControlRef FindControlUnderMouse(Point inWhere, WindowRef inWindow, ControlPartCode* outPart) {
    if (outPart) *outPart = kControlNoPart;
    Window* w = LiveWindow(inWindow);
    if (!w) return nullptr;
    for (auto it = w->controls.rbegin(); it != w->controls.rend(); ++it)
        if ((*it)->visible && Holds((*it)->bounds, inWhere)) {
            if (outPart) *outPart = kControlButtonPart;
            return reinterpret_cast<ControlRef>(*it);
        }
    return nullptr;
}

ControlPartCode HandleControlClick(ControlRef inControl, Point inWhere, EventModifiers,
                                   ControlActionUPP) {
    Control* c = LiveControl(inControl);
    if (!c || !c->visible || !Holds(c->bounds, inWhere)) return kControlNoPart;
    return kControlButtonPart;
}

} // extern "C"
