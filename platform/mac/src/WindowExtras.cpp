// What windows keep beside their record: the group they were put into, the sheet parent, the
// collapse state, the reference constant, the update region, the activation scope, the zoom
// states, the look, the properties and the proxy icon; the window groups and their order; and
// the window calls built on the record's public side (creation by class, the drags, growing,
// zooming, the screen, the beeps).
#include <kzmac/CarbonEvents.h>
#include <kzmac/Icons.h>
#include <kzmac/LowAlloc.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDDevices.h>
#include <kzmac/QuickDraw.h>
#include <kzmac/Test.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include <set>
#include <utility>
#include <vector>

#include "WindowState.h"

// A standard group has its class; a group made by CreateWindowGroup has class 0.
struct OpaqueWindowGroupRef {
    // A zero here marks a group from CreateWindowGroup; Standard rewrites the field for the others
    // at each call, because ResetExtras wipes them.
    WindowClass windowClass;
    WindowGroupAttributes attributes;
    // Null does not mean the group has no parent: GetWindowGroupParent answers with the root group
    // in that case.
    WindowGroupRef parent;
};

namespace {

constexpr OSStatus kErrInvalidWindowRef = -5600;
// Also the index of the last slot in gGroups, and the class whose group serves as the root.
constexpr WindowClass kLastStandardClass = 21;

// The largest value an int16_t holds, and so the largest edge a Rect can store.
constexpr int16_t kLargestSize = 32767;

// One entry per window, made on demand by Of and removed by ForgetExtras. The defaults are what a
// window without an entry has, which is why readers that use find instead of Of can return the
// same values without adding one.
struct Extras {
    WindowGroupRef group = nullptr; // null: the group of the window's class
    // Not an owning link. ForgetExtras clears it in each sheet when the parent goes away, and
    // LayerRank and ShownSheetParent check it again before relying on it.
    WindowRef sheetParent = nullptr;
    bool collapsed = false;
    int32_t refCon = 0;
    // Owned by the entry. It is allocated at the first partial update and then emptied and reused,
    // so null and empty both mean that no part has been recorded.
    RgnHandle update = nullptr; // local coordinates; meaningful only while an update is pending
    // While this is true the update region is ignored, even if it holds something. InvalWindowRgn
    // clears the flag when it starts a partial update, and ForgetPartialUpdate sets it again.
    bool wholeContent = true;   // the pending update covers the whole content
    bool scopeSet = false;      // else the scope follows the class
    WindowActivationScope scope = kWindowActivationScopeAll;
    // The rectangles below carry no meaning until their flag is set; an all-zero Rect is a value a
    // caller may store, so it cannot serve as the sign of absence.
    bool hasUserState = false, hasStandardState = false;
    Rect userState{}, standardState{}; // content rectangles, global
    int16_t themeBrush = 0;
    float alpha = 1.0f;
    // Keyed by creator and tag together, so two creators may use the same tag without clashing. An
    // empty vector is a present property of size zero.
    std::map<std::pair<PropertyCreator, PropertyTag>, std::vector<uint8_t>> properties;
    IconRef proxy = nullptr; // holds a reference
};

// The map is built at first use, so it does not depend on the initialisation order of other
// globals. Its nodes do not move: an Extras pointer from Of stays good while other windows are
// added, until this window's entry is erased or the table is cleared.
std::map<WindowRef, Extras>& Table() {
    static std::map<WindowRef, Extras> table;
    return table;
}

// Indexed directly by class. Slot 0 belongs to no class, and IsGroup refuses its address.
OpaqueWindowGroupRef gGroups[kLastStandardClass + 1];
WindowRef gFocus = nullptr;
int gBeeps = 0;
// The groups front to back: the standard ones in this order, then those made by
// CreateWindowGroup where they were put.
constexpr WindowClass kStandardOrder[] = {
    kHelpWindowClass,
    kOverlayWindowClass,
    kUtilityWindowClass,
    kAlertWindowClass,
    kMovableAlertWindowClass,
    kModalWindowClass,
    kMovableModalWindowClass,
    kSheetAlertWindowClass,
    kSheetWindowClass,
    kFloatingWindowClass,
    kToolbarWindowClass,
    kDocumentWindowClass,
    kPlainWindowClass,
    kAltPlainWindowClass,
    kDrawerWindowClass,
    7,
    9,
    17,
    18,
    19,
    21,
};
// A group's position here is its rank, 0 being frontmost. Filled lazily, so go through Order() to
// read it.
std::vector<WindowGroupRef> gOrder;
// The groups allocated by CreateWindowGroup. Membership is what proves such a pointer live, and
// ResetExtras walks the set to free them.
std::set<WindowGroupRef> gMadeGroups;

// Does no range check: the class must lie between 0 and kLastStandardClass. GetWindowGroupOfClass
// checks numbers that come from callers; the other calls pass constants.
WindowGroupRef Standard(WindowClass windowClass) {
    OpaqueWindowGroupRef& g = gGroups[windowClass];
    g.windowClass = windowClass;
    // The slots start out zeroed, so the default attribute is filled in at first use, and again
    // after ResetExtras.
    if (g.attributes == 0) g.attributes = kWindowGroupAttrLayerTogether;
    return &g;
}

// Builds the list from kStandardOrder when it is empty, which covers both the first call and the
// first call after ResetExtras.
std::vector<WindowGroupRef>& Order() {
    if (gOrder.empty()) {
        try {
            for (WindowClass c : kStandardOrder)
                gOrder.push_back(Standard(c));
        } catch (...) {
            // A half-built list would be non-empty and so be taken as complete by the next call.
            // Emptying it makes that call start again.
            gOrder.clear();
        }
    }
    return gOrder;
}

// Decides by address alone and does not read through the pointer, so a stale pointer from a caller
// can be tested without touching its memory.
bool IsGroup(WindowGroupRef group) {
    if (!group) return false;
    if (group >= &gGroups[1] && group <= &gGroups[kLastStandardClass]) return true;
    return gMadeGroups.count(group) != 0;
}

// Lower means nearer the front. A group that is not in the list gets the list's size, which ranks
// it behind all the listed ones.
int RankOfGroup(WindowGroupRef group) {
    const auto& order = Order();
    const auto it = std::find(order.begin(), order.end(), group);
    return it == order.end() ? static_cast<int>(order.size())
                             : static_cast<int>(it - order.begin());
}

// Returns the window's entry, adding a default one if needed. Null means either that the window is
// not valid or that memory ran out; callers here report both in the same way.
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
    // A Point holds the vertical value first, hence top before left. The same order applies to the
    // other brace-initialised Points here.
    return Point{content.top, content.left};
}

// Follows the mouse until the button is released; the distance moved, in global coordinates.
bool TrackDrag(Point start, Point* delta) {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    CGrafPtr scratch = CreateNewPort();
    if (!scratch) return false;
    SetPort(scratch); // a port at the screen's origin: its local points are global
    // Starting from the press point gives a zero distance if tracking fails at the first call. If
    // it fails later, the drag ends at the last place reported and still counts as finished.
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

// Right and bottom are outside, as in QuickDraw: for a rectangle from 0 to 100, h = 99 is in and h
// = 100 is not.
bool Holds(const Rect& r, Point p) {
    return p.h >= r.left && p.h < r.right && p.v >= r.top && p.v < r.bottom;
}

} // namespace

namespace kzplat {

int Beeps() {
    return gBeeps;
}

namespace windows {

// To be called when a window goes away. With release false the region and the icon reference are
// left alone and only the entry is dropped.
void ForgetExtras(WindowRef window, bool release) {
    auto it = Table().find(window);
    if (it == Table().end()) return;
    if (release && it->second.update) DisposeRgn(it->second.update);
    if (release && it->second.proxy) ReleaseIconRef(it->second.proxy);
    // The disposals above read through the iterator, so they must come before this erase, which
    // ends its validity.
    Table().erase(it);
    if (gFocus == window) gFocus = nullptr;
    // Sheets of this window lose their link now; otherwise a later window allocated at the same
    // address would be taken for their parent.
    for (auto& [w, extras] : Table())
        if (extras.sheetParent == window) extras.sheetParent = nullptr;
}

void ResetExtras() {
    Table().clear();
    gFocus = nullptr;
    gBeeps = 0;
    // The blocks are freed while the set still lists them; clearing it first would lose the only
    // record of which groups were allocated.
    for (WindowGroupRef g : gMadeGroups)
        KzLowFree(g);
    gMadeGroups.clear();
    // Must be emptied along with the made groups, since it holds their pointers too. Order() then
    // rebuilds the standard list.
    gOrder.clear();
    for (OpaqueWindowGroupRef& g : gGroups)
        g = OpaqueWindowGroupRef{};
}

// Returns the entry to its resting state, in which a pending update means the whole content. The
// region is emptied but kept for the next partial update.
void ForgetPartialUpdate(WindowRef window) {
    auto it = Table().find(window);
    if (it == Table().end()) return;
    it->second.wholeContent = true;
    if (it->second.update) SetEmptyRgn(it->second.update);
}

// Gives the window's layer as a position in Order(), lower being nearer the front. A null window
// stands for the floating layer.
int LayerRank(WindowRef window) {
    if (!window) return RankOfGroup(Standard(kFloatingWindowClass));
    auto it = Table().find(window);
    // A sheet takes its parent's rank, not that of its own class, so the two stay in one layer.
    // The recursion follows sheets on sheets and ends because ShowSheetWindow refuses a chain that
    // returns to its start.
    if (it != Table().end() && it->second.sheetParent && IsValidWindowPtr(it->second.sheetParent))
        return LayerRank(it->second.sheetParent);
    // The stand-ins' own windows (dialogs, file dialogs) stack as their makers ask, among the
    // documents.
    WindowGroupRef group = ChromeOf(window).framed ? GetWindowGroup(window) : nullptr;
    return group ? RankOfGroup(group) : RankOfGroup(Standard(kDocumentWindowClass));
}

// Answers for a visible sheet with a live parent; a hidden sheet gives null even though the link
// may still be stored.
WindowRef ShownSheetParent(WindowRef window) {
    auto it = Table().find(window);
    if (it == Table().end() || !IsValidWindowPtr(it->second.sheetParent) ||
        !IsWindowVisible(window))
        return nullptr;
    return it->second.sheetParent;
}

// A scope set by SetWindowActivationScope wins, even if it equals the default. Without one, the
// class decides at each call, so a later change of class changes the answer.
WindowActivationScope ScopeOf(WindowRef window) {
    auto it = Table().find(window);
    if (it != Table().end() && it->second.scopeSet) return it->second.scope;
    WindowClass c = 0;
    GetWindowClass(window, &c);
    switch (c) {
    case kFloatingWindowClass:
    case kUtilityWindowClass:
    case kToolbarWindowClass:
    case kHelpWindowClass:
        return kWindowActivationScopeIndependent;
    default:
        return kWindowActivationScopeAll;
    }
}

} // namespace windows

} // namespace kzplat

extern "C" {

// Stricter than GetWindowGroupOfClass: that one gives a group for every number from 1 to
// kLastStandardClass, while some of those numbers cannot be used to create a window.
Boolean IsValidWindowClass(WindowClass inClass) {
    return (inClass >= kAlertWindowClass && inClass <= kDocumentWindowClass) ||
           (inClass >= kUtilityWindowClass && inClass <= kAltPlainWindowClass) ||
           inClass == kDrawerWindowClass || inClass == kLastStandardClass;
}

OSStatus CreateNewWindow(WindowClass windowClass, WindowAttributes attributes,
                         const Rect* contentBounds, WindowRef* outWindow) {
    // Cleared before the checks, so that a caller who ignores the error finds null and not an old
    // pointer.
    if (outWindow) *outWindow = nullptr;
    if (!contentBounds || !outWindow || !IsValidWindowClass(windowClass)) return paramErr;
    *outWindow = kzplat::windows::NewWindow(*contentBounds, false);
    if (!*outWindow) return memFullErr;
    // Bounds, attributes and class go in through three separate calls, so the window exists for a
    // moment without its class.
    kzplat::windows::SetChrome(*outWindow, attributes, -1);
    kzplat::windows::SetClass(*outWindow, windowClass);
    return noErr;
}

WindowGroupRef GetWindowGroupOfClass(WindowClass windowClass) {
    if (windowClass < 1 || windowClass > kLastStandardClass) return nullptr;
    return Standard(windowClass);
}

// The group set explicitly comes first, then the one of the window's class. Null is returned for a
// window that is not valid or whose class has no group.
WindowGroupRef GetWindowGroup(WindowRef inWindow) {
    Extras* e = Of(inWindow);
    if (!e) return nullptr;
    if (e->group && IsGroup(e->group)) return e->group;
    WindowClass c = 0;
    GetWindowClass(inWindow, &c);
    return GetWindowGroupOfClass(c);
}

// A null group is accepted and puts the window back into the group of its class.
OSStatus SetWindowGroup(WindowRef inWindow, WindowGroupRef inNewGroup) {
    Extras* e = Of(inWindow);
    if (!e) return kErrInvalidWindowRef;
    if (inNewGroup && !IsGroup(inNewGroup)) return errInvalidWindowGroupRef;
    e->group = inNewGroup;
    // Ranks have just changed, so the windows must be restacked; storing the group alone does not
    // move anything.
    kzplat::windows::Arrange();
    return noErr;
}

// The new group goes to the back of the order, with the root as its parent, and lives until
// ResetExtras frees it.
OSStatus CreateWindowGroup(WindowGroupAttributes inAttributes, WindowGroupRef* outGroup) {
    if (!outGroup) return paramErr;
    *outGroup = nullptr;
    void* block = KzLowAlloc(sizeof(OpaqueWindowGroupRef));
    if (!block) return memFullErr;
    // The storage comes from KzLowAlloc, so the object is built in place and given back with
    // KzLowFree, not with delete. That works because the struct has no destructor to run.
    auto* group = new (block) OpaqueWindowGroupRef{0, inAttributes, GetRootWindowGroup()};
    try {
        Order().push_back(group);
        gMadeGroups.insert(group);
    } catch (...) {
        // The failure may come from either container. If the set's insert threw, the pointer is
        // already in the order and has to be taken out before its block is freed; if push_back
        // threw, this removes nothing.
        auto& order = Order();
        order.erase(std::remove(order.begin(), order.end(), group), order.end());
        KzLowFree(block);
        return memFullErr;
    }
    *outGroup = group;
    return noErr;
}

OSStatus GetWindowGroupAttributes(WindowGroupRef inGroup, WindowGroupAttributes* outAttributes) {
    if (!IsGroup(inGroup)) return errInvalidWindowGroupRef;
    if (!outAttributes) return paramErr;
    *outAttributes = inGroup->attributes;
    return noErr;
}

// Touches the stored parent alone. Layers come from Order(), which does not look at parents, so no
// restacking follows.
OSStatus SetWindowGroupParent(WindowGroupRef inGroup, WindowGroupRef inNewGroup) {
    if (!IsGroup(inGroup) || !IsGroup(inNewGroup) || inGroup == inNewGroup)
        return errInvalidWindowGroupRef;
    inGroup->parent = inNewGroup;
    return noErr;
}

WindowGroupRef GetRootWindowGroup(void) {
    return Standard(kLastStandardClass); // the root stands apart from the layers it parents
}

WindowGroupRef GetWindowGroupParent(WindowGroupRef inGroup) {
    if (!IsGroup(inGroup)) return nullptr;
    if (inGroup->parent) return inGroup->parent;
    // Every group without a stored parent hangs from the root, and the root itself reports null,
    // so a walk upwards has an end.
    return inGroup == GetRootWindowGroup() ? nullptr : GetRootWindowGroup();
}

// Moves inGroup to the place directly after behindGroup. With the order A, B, C, sending A behind
// B gives B, A, C.
OSStatus SendWindowGroupBehind(WindowGroupRef inGroup, WindowGroupRef behindGroup) {
    if (!IsGroup(inGroup) || !IsGroup(behindGroup)) return errInvalidWindowGroupRef;
    if (inGroup == behindGroup) return noErr;
    auto& order = Order();
    order.erase(std::remove(order.begin(), order.end(), inGroup), order.end());
    // The position of behindGroup is looked up after the erase, because the erase shifts the
    // elements and ends the validity of earlier iterators.
    order.insert(std::find(order.begin(), order.end(), behindGroup) + 1, inGroup);
    kzplat::windows::Arrange();
    return noErr;
}

Boolean IsValidWindowGroup(WindowGroupRef inGroup) {
    return IsGroup(inGroup);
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
    // The stored window is checked at each read, so a focus window that is no longer valid reads
    // as no focus.
    return IsValidWindowPtr(gFocus) ? gFocus : nullptr;
}

// Links the sheet to its parent, places it, shows it and restacks. All checks come before the link
// is stored, so an error leaves the sheet as it was.
OSStatus ShowSheetWindow(WindowRef inSheet, WindowRef inParentWindow) {
    Extras* e = Of(inSheet);
    if (!e || !IsValidWindowPtr(inParentWindow) || inSheet == inParentWindow)
        return kErrInvalidWindowRef;
    // Climbs from the proposed parent through its own sheet parents. If A is already a sheet of B,
    // showing B on A meets B on the way up and is refused; without this LayerRank would recurse
    // for ever.
    for (WindowRef p = inParentWindow; p; p = Of(p) ? Of(p)->sheetParent : nullptr)
        if (p == inSheet) return paramErr; // a sheet cannot hang below itself
    e->sheetParent = inParentWindow;
    // The sheet hangs from the top of the parent's content, centred on it.
    Rect parent{}, sheet{};
    GetWindowBounds(inParentWindow, kWindowContentRgn, &parent);
    GetWindowBounds(inSheet, kWindowStructureRgn, &sheet);
    Rect content{};
    GetWindowBounds(inSheet, kWindowContentRgn, &content);
    const int32_t width = sheet.right - sheet.left;
    // With a parent content from 100 to 500 and a sheet structure 200 wide, this gives (600 - 200)
    // / 2 = 200, so the sheet covers 200 to 400 and leaves 100 free on each side.
    const int32_t left = (int32_t{parent.left} + parent.right - width) / 2;
    // MoveWindow places the content, whereas the position worked out is that of the structure, so
    // the frame's thickness is added. With a 20-pixel title and a parent top of 50, the content
    // goes to 70 and the structure's top edge to 50.
    MoveWindow(inSheet, static_cast<int16_t>(left + (content.left - sheet.left)),
               static_cast<int16_t>(parent.top + (content.top - sheet.top)), false);
    ShowWindow(inSheet);
    kzplat::windows::Arrange();
    return noErr;
}

OSStatus HideSheetWindow(WindowRef inSheet) {
    Extras* e = Of(inSheet);
    if (!e) return kErrInvalidWindowRef;
    HideWindow(inSheet);
    // Cleared before Arrange, so that the window is ranked by its own group again and no longer by
    // the parent.
    e->sheetParent = nullptr;
    kzplat::windows::Arrange();
    return noErr;
}

// The output is written even on an error, as null. A valid window that is not a sheet gives noErr
// and null.
OSStatus GetSheetWindowParent(WindowRef inSheet, WindowRef* outParentWindow) {
    Extras* e = Of(inSheet);
    if (outParentWindow) *outParentWindow = e ? e->sheetParent : nullptr;
    return e ? noErr : kErrInvalidWindowRef;
}

// Looks the entry up with find, so that merely asking does not create one. The other readers
// written this way do it for the same effect.
Boolean IsWindowCollapsed(WindowRef window) {
    auto it = Table().find(window);
    return IsValidWindowPtr(window) && it != Table().end() && it->second.collapsed;
}

OSStatus CollapseWindow(WindowRef window, Boolean collapse) {
    Extras* e = Of(window);
    if (!e) return kErrInvalidWindowRef;
    // Only the flag is kept; the window's size and visibility are not changed here.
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

// Adds a region, in the window's local coordinates, to the pending update. Regions gather by union
// until the update is done, unless the whole content is already due.
void InvalWindowRgn(WindowRef window, RgnHandle region) {
    Extras* e = Of(window);
    if (!e || !region) return;
    // With no update pending, whatever the entry holds is left over from an earlier one, so a
    // partial update starts from an empty region. This has to be asked before Invalidate below,
    // which makes an update pending.
    if (!kzplat::windows::UpdatePending(window)) {
        e->wholeContent = false;
        if (e->update) SetEmptyRgn(e->update);
    }
    // Everything is already going to be redrawn, so a part adds nothing.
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

// Results are in global coordinates for each code handled. Codes other than content, structure and
// update are refused with paramErr, leaving the caller's region untouched.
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
    // Emptied first, so that no pending update is reported as an empty region with noErr.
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
    // The region is stored local to the content. For a content at (h 100, v 50), a stored
    // rectangle starting at (10, 10) comes out starting at (110, 60).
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

// Nothing moves while the button is down: the drag is followed to its end and the window is then
// moved once by the distance covered.
void DragWindow(WindowRef window, Point startPt, const Rect* boundsRect) {
    if (!IsValidWindowPtr(window)) return;
    Point delta{};
    if (!TrackDrag(startPt, &delta)) return;
    const Point end{static_cast<int16_t>(startPt.v + delta.v),
                    static_cast<int16_t>(startPt.h + delta.h)};
    // A release outside the bounds cancels the move; it is not clipped to the edge.
    if (boundsRect && !Holds(*boundsRect, end)) return;
    Rect content{};
    GetWindowBounds(window, kWindowContentRgn, &content);
    MoveWindow(window, static_cast<int16_t>(content.left + delta.h),
               static_cast<int16_t>(content.top + delta.v), false);
}

// Reports the distance and moves nothing. The region, the limit rectangle, and the callback are
// not used.
int32_t DragGrayRgn(RgnHandle, Point startPt, const Rect*, const Rect* slopRect, int16_t axis,
                    DragGrayRgnUPP) {
    Point delta{};
    if (!TrackDrag(startPt, &delta)) return kDragGrayRgnOutside;
    const Point end{static_cast<int16_t>(startPt.v + delta.v),
                    static_cast<int16_t>(startPt.h + delta.h)};
    if (slopRect && !Holds(*slopRect, end)) return kDragGrayRgnOutside;
    // The axis limit comes after the slop test, so the mouse's true end point is tested, not the
    // point projected on the axis.
    if (axis == hAxisOnly) delta.v = 0;
    if (axis == vAxisOnly) delta.h = 0;
    // Vertical distance in the high half, horizontal in the low. The casts through uint16_t stop a
    // negative low half from spreading its sign upwards: v = 2, h = -1 packs to 0x0002FFFF.
    return static_cast<int32_t>((uint32_t(uint16_t(delta.v)) << 16) | uint16_t(delta.h));
}

OSStatus SetWindowActivationScope(WindowRef inWindow, WindowActivationScope inScope) {
    Extras* e = Of(inWindow);
    if (!e) return kErrInvalidWindowRef;
    if (inScope > kWindowActivationScopeAll) return paramErr;
    e->scope = inScope;
    // Without this flag ScopeOf would go on answering from the class.
    e->scopeSet = true;
    return noErr;
}

OSStatus GetWindowActivationScope(WindowRef inWindow, WindowActivationScope* outScope) {
    if (!IsValidWindowPtr(inWindow)) return kErrInvalidWindowRef;
    if (!outScope) return paramErr;
    *outScope = kzplat::windows::ScopeOf(inWindow);
    return noErr;
}

// Works out the new size without applying it: height in the high half, width in the low, and 0
// when nothing changes. From 300 by 200, a drag of 50 right and 20 up gives width 350 and height
// 180, packed as 180 * 65536 + 350.
int32_t GrowWindow(WindowRef window, Point startPt, const Rect* sizeRect) {
    Rect content{};
    if (GetWindowBounds(window, kWindowContentRgn, &content) != noErr) return 0;
    Point delta{};
    if (!TrackDrag(startPt, &delta)) return 0;
    // This rectangle holds limits, not a place: left and right are the least and greatest width,
    // top and bottom the least and greatest height.
    const Rect limits = sizeRect ? *sizeRect : Rect{1, 1, kLargestSize, kLargestSize};
    // std::clamp needs its lower bound not to exceed the upper one. Taking the larger of the two
    // keeps that true for a reversed rectangle, where the minimum then wins.
    const int32_t width = std::clamp<int32_t>(int32_t{content.right} - content.left + delta.h,
                                              limits.left, std::max(limits.left, limits.right));
    const int32_t height = std::clamp<int32_t>(int32_t{content.bottom} - content.top + delta.v,
                                               limits.top, std::max(limits.top, limits.bottom));
    if (width == content.right - content.left && height == content.bottom - content.top) return 0;
    return static_cast<int32_t>((uint32_t(uint16_t(height)) << 16) | uint16_t(width));
}

Boolean ResizeWindow(WindowRef inWindow, Point inStartPoint, const Rect* inSizeConstraints,
                     Rect* outNewContentRect) {
    if (!IsValidWindowPtr(inWindow)) return false;
    const int32_t size = GrowWindow(inWindow, inStartPoint, inSizeConstraints);
    // Zero is GrowWindow's answer for no change, so the window is not resized and the call returns
    // false. The new content rectangle is filled in either way.
    if (size != 0)
        SizeWindow(inWindow, static_cast<int16_t>(size & 0xFFFF), static_cast<int16_t>(size >> 16),
                   true);
    if (outNewContentRect) GetWindowBounds(inWindow, kWindowContentRgn, outNewContentRect);
    return size != 0;
}

OSStatus GetAvailableWindowPositioningBounds(GDHandle inDevice, Rect* outAvailableRect) {
    if (!outAvailableRect) return paramErr;
    if (!inDevice) inDevice = GetMainDevice();
    if (!inDevice || !*inDevice) return paramErr;
    *outAvailableRect = (*inDevice)->gdRect;
    // The menu bar takes space on the main device alone; other devices offer their full rectangle.
    if (inDevice == GetMainDevice())
        outAvailableRect->top = static_cast<int16_t>(outAvailableRect->top + GetMBarHeight());
    return noErr;
}

OSStatus GetWindowGreatestAreaDevice(WindowRef inWindow, WindowRegionCode inRegion,
                                     GDHandle* outGreatestDevice, Rect* outGreatestDeviceRect) {
    Rect r{};
    const OSStatus err = GetWindowBounds(inWindow, inRegion, &r);
    if (err != noErr) return err;
    GDHandle best = GetMainDevice();
    // Starting below zero lets the first device win even with no overlap. The comparison is
    // strict, so on equal areas the earlier device in the list stays.
    int64_t bestArea = -1;
    for (GDHandle d = GetDeviceList(); d; d = GetNextDevice(d)) {
        Rect both{};
        // SectRect reports whether the rectangles meet. A window from 900 to 1100 across two
        // screens that join at 1000 covers 100 columns on each, so the first listed is kept.
        const int64_t area = SectRect(&r, &(*d)->gdRect, &both)
                                 ? int64_t{both.right - both.left} * (both.bottom - both.top)
                                 : 0;
        if (area > bestArea) {
            bestArea = area;
            best = d;
        }
    }
    // Nothing on any screen: the main one.
    if (bestArea <= 0) best = GetMainDevice();
    if (outGreatestDevice) *outGreatestDevice = best;
    if (outGreatestDeviceRect && best) *outGreatestDeviceRect = (*best)->gdRect;
    return noErr;
}

// Works out the shrink and the shift for the chosen region, then applies both to the content. With
// kWindowConstrainCalcOnly the window stays as it is and only outStructure tells the result.
OSStatus ConstrainWindowToScreen(WindowRef inWindowRef, WindowRegionCode inRegionCode,
                                 WindowConstrainOptions inOptions, const Rect* inScreenRect,
                                 Rect* outStructure) {
    Rect structure{}, content{};
    if (GetWindowBounds(inWindowRef, kWindowStructureRgn, &structure) != noErr)
        return kErrInvalidWindowRef;
    if (inRegionCode != kWindowStructureRgn && inRegionCode != kWindowContentRgn)
        return errWindowRegionCodeInvalid;
    GetWindowBounds(inWindowRef, kWindowContentRgn, &content);
    Rect bounds{};
    // A rectangle from the caller is used as it stands; the menu bar is taken off only on the path
    // that looks up the device.
    if (inScreenRect) {
        bounds = *inScreenRect;
    } else {
        GDHandle device = nullptr;
        GetWindowGreatestAreaDevice(inWindowRef, kWindowStructureRgn, &device, nullptr);
        GetAvailableWindowPositioningBounds(device, &bounds);
    }
    // The rectangle kept on the screen: the structure, or the content.
    const Rect kept = inRegionCode == kWindowStructureRgn ? structure : content;
    // What the frame adds around the kept rectangle: zero when the structure is kept, the frame's
    // total width when the content is. It is needed to turn the result back into a structure for
    // outStructure.
    const int32_t extraWidth = int32_t{structure.right} - structure.left - (kept.right - kept.left);
    const int32_t extraHeight =
        int32_t{structure.bottom} - structure.top - (kept.bottom - kept.top);
    int32_t width = kept.right - kept.left;
    int32_t height = kept.bottom - kept.top;
    const int32_t roomWidth = int32_t{bounds.right} - bounds.left;
    const int32_t roomHeight = int32_t{bounds.bottom} - bounds.top;
    if (inOptions & kWindowConstrainMayResize) {
        // The floor of 1 keeps an empty or reversed bounds rectangle from giving a zero or
        // negative size.
        width = std::min(width, std::max<int32_t>(roomWidth, 1));
        height = std::min(height, std::max<int32_t>(roomHeight, 1));
    }
    const bool fits = width <= roomWidth && height <= roomHeight;
    int32_t left = kept.left;
    int32_t top = kept.top;
    // A rectangle that does not fit stays where it is unless the caller asks for the move
    // regardless.
    if (fits || (inOptions & kWindowConstrainMoveRegardlessOfFit)) {
        // For bounds from 0 to 1000, a rectangle 200 wide at 900 ends at 1100 and is pulled back
        // to 800.
        if (left + width > bounds.right) left = bounds.right - width;
        if (top + height > bounds.bottom) top = bounds.bottom - height;
        // The left and top tests come last, so they win when the rectangle is too large: its
        // top-left corner stays on the screen and the overflow goes to the right and below.
        if (left < bounds.left) left = bounds.left;
        if (top < bounds.top) top = bounds.top;
    }
    const int32_t dh = left - kept.left;
    const int32_t dv = top - kept.top;
    // The content shrinks by as much as the kept rectangle did. A structure of 1200 cut to 1000
    // takes 200 from a content of 1190, leaving 990, and the frame keeps its thickness.
    const int32_t newWidth =
        int32_t{content.right} - content.left - (kept.right - kept.left - width);
    const int32_t newHeight =
        int32_t{content.bottom} - content.top - (kept.bottom - kept.top - height);
    if (!(inOptions & kWindowConstrainCalcOnly)) {
        if (newWidth != content.right - content.left || newHeight != content.bottom - content.top)
            SizeWindow(inWindowRef, static_cast<int16_t>(newWidth), static_cast<int16_t>(newHeight),
                       true);
        // The shift found for the kept rectangle applies equally to the content, because
        // SizeWindow and MoveWindow both deal in content terms.
        if (dh != 0 || dv != 0)
            MoveWindow(inWindowRef, static_cast<int16_t>(content.left + dh),
                       static_cast<int16_t>(content.top + dv), false);
    }
    if (outStructure) {
        outStructure->left = static_cast<int16_t>(structure.left + dh);
        outStructure->top = static_cast<int16_t>(structure.top + dv);
        outStructure->right = static_cast<int16_t>(outStructure->left + width + extraWidth);
        outStructure->bottom = static_cast<int16_t>(outStructure->top + height + extraHeight);
    }
    return noErr;
}

} // extern "C"

namespace {

// The largest content rectangle that keeps the structure on the available bounds of the
// device holding most of the window.
Rect LargestContent(WindowRef window) {
    GDHandle device = nullptr;
    GetWindowGreatestAreaDevice(window, kWindowStructureRgn, &device, nullptr);
    Rect bounds{};
    GetAvailableWindowPositioningBounds(device, &bounds);
    const kzplat::windows::Chrome c = kzplat::windows::ChromeOf(window);
    // Each edge moves inwards by the frame's thickness on that side, so the structure built around
    // this content just fills the bounds.
    return Rect{static_cast<int16_t>(bounds.top + c.top),
                static_cast<int16_t>(bounds.left + c.left),
                static_cast<int16_t>(bounds.bottom - c.bottom),
                static_cast<int16_t>(bounds.right - c.right)};
}

// The standard state for the ideal size: the content's top-left kept, the size limited by the
// largest content and the rectangle moved onto it.
Rect IdealStandardState(WindowRef window, Point ideal) {
    Rect content{};
    GetWindowBounds(window, kWindowContentRgn, &content);
    const Rect room = LargestContent(window);
    // The inner max keeps the upper bound at zero or more when the frame is larger than the
    // available space, as std::clamp requires.
    const int32_t width = std::clamp<int32_t>(ideal.h, 0, std::max(0, room.right - room.left));
    const int32_t height = std::clamp<int32_t>(ideal.v, 0, std::max(0, room.bottom - room.top));
    int32_t left = content.left;
    int32_t top = content.top;
    // With room from 5 to 1019 and a content at 500, an ideal width of 800 would end at 1300, so
    // left becomes 219. The later max against the room's left edge has the last word.
    if (left + width > room.right) left = room.right - width;
    if (top + height > room.bottom) top = room.bottom - height;
    left = std::max<int32_t>(left, room.left);
    top = std::max<int32_t>(top, room.top);
    return Rect{static_cast<int16_t>(top), static_cast<int16_t>(left),
                static_cast<int16_t>(top + height), static_cast<int16_t>(left + width)};
}

// Takes a content rectangle in global coordinates. The window changes at once, so callers that
// want the old place must read it beforehand.
void SetContent(WindowRef window, const Rect& r) {
    MoveWindow(window, r.left, r.top, false);
    SizeWindow(window, static_cast<int16_t>(r.right - r.left),
               static_cast<int16_t>(r.bottom - r.top), true);
}

// A standard state that was set is returned unchanged; otherwise the answer is worked out afresh
// and follows the device the window is on now.
Rect StandardStateOf(WindowRef window, Extras* e) {
    return e && e->hasStandardState ? e->standardState : LargestContent(window);
}

} // namespace

extern "C" {

// Zooming out stores both the present content, as the user state, and the new standard state, so a
// later ZoomWindow can use them. Zooming in returns to the user state, and does nothing, with
// noErr, if there is none.
OSStatus ZoomWindowIdeal(WindowRef inWindow, WindowPartCode inPartCode, Point* ioIdealSize) {
    Extras* e = Of(inWindow);
    if (!e) return kErrInvalidWindowRef;
    if (inPartCode == inZoomIn) {
        if (e->hasUserState) SetContent(inWindow, e->userState);
        return noErr;
    }
    if (inPartCode != inZoomOut || !ioIdealSize) return paramErr;
    Rect content{};
    GetWindowBounds(inWindow, kWindowContentRgn, &content);
    const Rect standard = IdealStandardState(inWindow, *ioIdealSize);
    e->userState = content;
    e->hasUserState = true;
    e->standardState = standard;
    e->hasStandardState = true;
    SetContent(inWindow, standard);
    return noErr;
}

// Unlike ZoomWindowIdeal, this does not store the standard state it uses, so a computed one is
// worked out again next time. Any other part code returns before the window can be brought to the
// front.
void ZoomWindow(WindowRef window, WindowPartCode partCode, Boolean front) {
    Extras* e = Of(window);
    if (!e) return;
    if (partCode == inZoomIn) {
        if (e->hasUserState) SetContent(window, e->userState);
    } else if (partCode == inZoomOut) {
        Rect content{};
        GetWindowBounds(window, kWindowContentRgn, &content);
        const Rect standard = StandardStateOf(window, e);
        e->userState = content;
        e->hasUserState = true;
        SetContent(window, standard);
    } else {
        return;
    }
    if (front) SelectWindow(window);
}

// The comparison is exact: one pixel off gives false. The standard rectangle is still handed out
// for a valid window, so a caller can learn it from a false answer.
Boolean IsWindowInStandardState(WindowRef inWindow, Point* ioIdealSize,
                                Rect* outIdealStandardState) {
    Extras* e = Of(inWindow);
    if (!e) return false;
    const Rect standard =
        ioIdealSize ? IdealStandardState(inWindow, *ioIdealSize) : StandardStateOf(inWindow, e);
    if (outIdealStandardState) *outIdealStandardState = standard;
    Rect content{};
    GetWindowBounds(inWindow, kWindowContentRgn, &content);
    return EqualRect(&content, &standard);
}

OSStatus SetWindowStandardState(WindowRef inWindow, const Rect* inRect) {
    Extras* e = Of(inWindow);
    if (!e) return kErrInvalidWindowRef;
    if (!inRect) return paramErr;
    e->standardState = *inRect;
    e->hasStandardState = true;
    return noErr;
}

OSStatus GetWindowStandardState(WindowRef inWindow, Rect* outRect) {
    Extras* e = Of(inWindow);
    if (!e) return kErrInvalidWindowRef;
    if (!outRect) return paramErr;
    *outRect = StandardStateOf(inWindow, e);
    return noErr;
}

OSStatus SetWindowUserState(WindowRef inWindow, const Rect* inRect) {
    Extras* e = Of(inWindow);
    if (!e) return kErrInvalidWindowRef;
    if (!inRect) return paramErr;
    e->userState = *inRect;
    e->hasUserState = true;
    return noErr;
}

// Before any zoom or explicit setting, the present content stands in for the user state; it is not
// stored, so it changes as the window moves.
OSStatus GetWindowUserState(WindowRef inWindow, Rect* outRect) {
    Extras* e = Of(inWindow);
    if (!e) return kErrInvalidWindowRef;
    if (!outRect) return paramErr;
    if (e->hasUserState)
        *outRect = e->userState;
    else
        GetWindowBounds(inWindow, kWindowContentRgn, outRect);
    return noErr;
}

OSStatus SetWindowTitleWithCFString(WindowRef inWindow, CFStringRef inString) {
    if (!IsValidWindowPtr(inWindow)) return kErrInvalidWindowRef;
    if (!inString) return paramErr;
    Str255 title;
    // A Str255 has a length byte and up to 255 characters. A title that is longer, or that
    // MacRoman cannot express, is refused and the old title stays.
    if (!CFStringGetPascalString(inString, title, sizeof title, kCFStringEncodingMacRoman))
        return paramErr;
    SetWTitle(inWindow, title);
    return noErr;
}

OSStatus CopyWindowTitleAsCFString(WindowRef inWindow, CFStringRef* outString) {
    if (!outString) return paramErr;
    *outString = nullptr;
    if (!IsValidWindowPtr(inWindow)) return kErrInvalidWindowRef;
    Str255 title;
    GetWTitle(inWindow, title);
    *outString = CFStringCreateWithPascalString(nullptr, title, kCFStringEncodingMacRoman);
    return *outString ? noErr : memFullErr;
}

OSStatus SetThemeWindowBackground(WindowRef inWindow, int16_t inBrush, Boolean inUpdate) {
    Extras* e = Of(inWindow);
    if (!e) return kErrInvalidWindowRef;
    e->themeBrush = inBrush;
    if (inUpdate) kzplat::windows::Invalidate(inWindow);
    return noErr;
}

int16_t GetWindowThemeBackground(WindowRef inWindow) {
    auto it = Table().find(inWindow);
    return IsValidWindowPtr(inWindow) && it != Table().end() ? it->second.themeBrush : 0;
}

OSStatus SetWindowAlpha(WindowRef inWindow, float inAlpha) {
    Extras* e = Of(inWindow);
    if (!e) return kErrInvalidWindowRef;
    // Written as a negated range test so that NaN is refused too: every comparison with it is
    // false, and inAlpha < 0 || inAlpha > 1 would let it through.
    if (!(inAlpha >= 0.0f && inAlpha <= 1.0f)) return paramErr;
    e->alpha = inAlpha;
    return noErr;
}

OSStatus GetWindowAlpha(WindowRef inWindow, float* outAlpha) {
    Extras* e = Of(inWindow);
    if (!e) return kErrInvalidWindowRef;
    if (!outAlpha) return paramErr;
    *outAlpha = e->alpha;
    return noErr;
}

OSStatus SetWindowProperty(WindowRef window, PropertyCreator propertyCreator,
                           PropertyTag propertyTag, uint32_t propertySize,
                           const void* propertyBuffer) {
    Extras* e = Of(window);
    if (!e) return kErrInvalidWindowRef;
    if (propertySize > 0 && !propertyBuffer) return paramErr;
    try {
        const auto* bytes = static_cast<const uint8_t*>(propertyBuffer);
        // The right side is evaluated before the key is looked up, so running out of memory while
        // copying the bytes leaves an older value in place and adds no empty property.
        e->properties[std::make_pair(propertyCreator, propertyTag)] =
            propertySize ? std::vector<uint8_t>(bytes, bytes + propertySize)
                         : std::vector<uint8_t>();
    } catch (...) {
        return memFullErr;
    }
    return noErr;
}

// Copies as much as fits and still returns noErr, so a caller must compare actualSize with its
// buffer to notice a cut. For 10 stored bytes and a buffer of 4, 4 are copied and actualSize is
// 10.
OSStatus GetWindowProperty(WindowRef window, PropertyCreator propertyCreator,
                           PropertyTag propertyTag, uint32_t bufferSize, uint32_t* actualSize,
                           void* propertyBuffer) {
    if (actualSize) *actualSize = 0;
    Extras* e = Of(window);
    if (!e) return kErrInvalidWindowRef;
    auto it = e->properties.find(std::make_pair(propertyCreator, propertyTag));
    if (it == e->properties.end()) return errWindowPropertyNotFound;
    const auto size = static_cast<uint32_t>(it->second.size());
    if (actualSize) *actualSize = size;
    const uint32_t n = std::min(size, bufferSize);
    // With a buffer size of zero the pointer is not needed. GetWindowPropertySize relies on this
    // to ask for the size alone.
    if (n > 0) {
        if (!propertyBuffer) return paramErr;
        std::memcpy(propertyBuffer, it->second.data(), n);
    }
    return noErr;
}

OSStatus GetWindowPropertySize(WindowRef window, PropertyCreator creator, PropertyTag tag,
                               uint32_t* size) {
    if (!size) return paramErr;
    return GetWindowProperty(window, creator, tag, 0, size, nullptr);
}

OSStatus RemoveWindowProperty(WindowRef window, PropertyCreator propertyCreator,
                              PropertyTag propertyTag) {
    Extras* e = Of(window);
    if (!e) return kErrInvalidWindowRef;
    if (e->properties.erase(std::make_pair(propertyCreator, propertyTag)) == 0)
        return errWindowPropertyNotFound;
    return noErr;
}

OSStatus SetWindowProxyIcon(WindowRef window, IconRef icon) {
    Extras* e = Of(window);
    if (!e) return kErrInvalidWindowRef;
    if (!IsValidIconRef(icon)) return invalidIconRefErr;
    // The new reference is taken before the old one is dropped. If both are the same icon, the
    // other order could release its last reference before it is acquired again.
    AcquireIconRef(icon);
    if (e->proxy) ReleaseIconRef(e->proxy);
    e->proxy = icon;
    return noErr;
}

OSStatus GetWindowProxyIcon(WindowRef window, IconRef* outIcon) {
    if (!outIcon) return paramErr;
    *outIcon = nullptr;
    Extras* e = Of(window);
    if (!e) return kErrInvalidWindowRef;
    if (!e->proxy) return noSuchIconErr;
    // The caller gets a reference of its own and must release it; the one held by the window is
    // unaffected.
    AcquireIconRef(e->proxy);
    *outIcon = e->proxy;
    return noErr;
}

OSStatus RemoveWindowProxy(WindowRef window) {
    Extras* e = Of(window);
    if (!e) return kErrInvalidWindowRef;
    if (e->proxy) ReleaseIconRef(e->proxy);
    e->proxy = nullptr;
    return noErr;
}

// The reverse of InvalWindowRgn: takes a local region out of the pending update. If memory for
// either region cannot be had, the update stays as it was, which means more drawing but no lost
// part.
void ValidWindowRgn(WindowRef window, RgnHandle region) {
    Extras* e = Of(window);
    if (!e || !region || !kzplat::windows::UpdatePending(window)) return;
    RgnHandle pending = NewRgn();
    if (!pending) return;
    // Asking for the region in this way also handles a whole-content update, which has no stored
    // region. The answer is global, so it is shifted back by the content's origin before the local
    // region is subtracted.
    GetWindowRegion(window, kWindowUpdateRgn, pending);
    const Point origin = ContentOrigin(window);
    OffsetRgn(pending, static_cast<int16_t>(-origin.h), static_cast<int16_t>(-origin.v));
    DiffRgn(pending, region, pending);
    if (!e->update) e->update = NewRgn();
    if (e->update) {
        CopyRgn(pending, e->update);
        // What remains is now a definite region, so it must no longer be read as the whole
        // content.
        e->wholeContent = false;
        if (EmptyRgn(e->update)) {
            // Nothing is left to draw. An empty begin and end pair completes the update, so that
            // the window is not asked to redraw.
            BeginUpdate(window);
            EndUpdate(window);
        }
    }
    DisposeRgn(pending);
}

void ValidWindowRect(WindowRef window, const Rect* bounds) {
    if (!bounds) return;
    RgnHandle r = NewRgn();
    if (!r) return;
    RectRgn(r, bounds);
    ValidWindowRgn(window, r);
    DisposeRgn(r);
}

// Makes no sound: the call is counted for Beeps() and the duration is ignored.
void SysBeep(int16_t) {
    ++gBeeps;
}

} // extern "C"
