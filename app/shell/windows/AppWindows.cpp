/*
 * Creates, sizes, titles and orders the application's windows, and routes events to a handler
 * chosen by window kind. A window's record, kept in the window table, carries its owner process,
 * kind code and palette group. The kind code leads through a small registry to the handler, which
 * runs only in the owner's process. Palette switching watches the front document window and shows
 * or hides grouped windows to suit it. The registry must be built before kinds are assigned, since
 * a record stores the index found at that time.
 */
#include "shell/windows/AppWindows.h"

#include <kzmac/Appearance.h>
#include <kzmac/CFString.h>
#include <kzmac/Controls.h>
#include <kzmac/Icons.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDDevices.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Resources.h>

#include <cstring>

#include "shell/globals/ShellServices.h"
#include "shell/processes/DialogEvents.h"
#include "shell/processes/Scheduler.h"
#include "shell/windows/ToolBarKz.h"
#include "shell/windows/WindowTable.h"

bool gApplicationInBackground = false;

namespace {

constexpr OSType kIconFamilyResource = 0x69636E73; // 'icns'
constexpr OSType kEnvironmentKinds[] = {
    0x464F524D, // 'FORM'
    0x4F524741, // 'ORGA'
    0x50524F43, // 'PROC'
    0x53524348, // 'SRCH'
    0x53545255, // 'STRU'
    0x5441534B, // 'TASK'
};
// Window type codes of the language: the tool bar window and the two floating types that get no
// activation scope.
constexpr int16_t kToolBarTypeCode = 2;
constexpr int16_t kNoScopeTypeCodes[] = {2, 3};
// Type codes of the floating families and the classic definition they take.
constexpr int16_t kOldFloatingFirst = 720;
constexpr int16_t kNewFloatingFirst = 1984;
constexpr int16_t kFloatingFamilySize = 16;
// A constrained window whose top lies above the tool bar's bottom moves down this far.
constexpr int16_t kToolBarClearance = 30;
constexpr float kSheetAlpha = 0.95f;
constexpr int16_t kLargestGrowSize = 32000;
constexpr int16_t kLayerOwnGroup = 6;
constexpr int16_t kLayerHelpClassic = 5;
constexpr int16_t kLayerHelpClass = 7;

// The application windows' own state: the window kind registry, the palette switch's last
// front window and re-entry guard, the application's window group and the proxy icons.
struct AppWindowsState {
    Handle registry = nullptr;
    WindowRef lastFront = nullptr;
    bool switching = false;
    WindowGroupRef ownGroup = nullptr;
    int16_t armedProxyIcon = 0;
    bool proxyIconsRegistered = false;
    IconRef proxyIcons[kProxyIconCount] = {};
};
AppWindowsState gAppWindows;

// Answers 0 for all messages and acts on updates alone; the tool bar may already be gone when one
// arrives.
int32_t ToolBarWindowKindHandler(WindowRef window, int32_t, int16_t message, void*, EventRecord*) {
    if (gToolBar && message == kKindMessageUpdate) gToolBar->DrawWindow(window);
    return 0;
}

bool IsDocumentLayer(int32_t type) {
    return type == kLayerDocument || type == kLayerModal;
}

WindowRecord* RecordOf(WindowRef window) {
    WindowRecord* e = nullptr;
    FindWindowRecord(window, &e, false);
    return e;
}

// Walks the window table rather than the screen order, because showing and hiding windows during
// the walk can change that order. Entries without a kind are left alone.
void ApplyToKindWindows(int32_t group) {
    for (int16_t n = 1; n <= GetWindowTableCount(); ++n)
        if (WindowRecord* e = GetWindowTableEntry(n); e && e->kindCode != 0)
            ApplyPaletteGroup(e, group);
}

// The entries follow the header at the first offset that suits their function addresses.
constexpr size_t kEntriesOffset =
    (sizeof(WindowKindRegistryHeader) + alignof(WindowKindEntry) - 1) / alignof(WindowKindEntry) *
    alignof(WindowKindEntry);

// The result points into a relocatable block, so callers fetch it again instead of keeping it.
// Null means that the registry was not built or its memory is gone.
WindowKindEntry* Entries() {
    if (!gAppWindows.registry || !*gAppWindows.registry) return nullptr;
    return reinterpret_cast<WindowKindEntry*>(*gAppWindows.registry + kEntriesOffset);
}

bool ToolBarWindowExists() {
    return gToolBar && gToolBar->GetWindow() && IsValidWindowPtr(gToolBar->GetWindow());
}

bool InFamily(int16_t code, int16_t first) {
    return code >= first && code < first + kFloatingFamilySize;
}

// The classic definition of a type code: the floating families take the floating
// definition's variants.
int16_t ClassicDefinition(int16_t typeCode) {
    // The offset within the family becomes the variant: 724 gives the floating definition plus 4,
    // and 1988 gives the same. Codes outside both families pass through unchanged.
    if (InFamily(typeCode, kOldFloatingFirst))
        return static_cast<int16_t>(kFloatingWindowDefinition + (typeCode - kOldFloatingFirst));
    if (InFamily(typeCode, kNewFloatingFirst))
        return static_cast<int16_t>(kFloatingWindowDefinition + (typeCode - kNewFloatingFirst));
    return typeCode;
}

// What CreateAppWindow makes for a layer kind and type code.
struct WindowChoice {
    bool classic = false;
    WindowClass windowClass = kDocumentWindowClass; // of the window, or of the classic's group
    WindowAttributes attributes = 0;
    bool closeBoxAllowed = true;
    bool ownGroup = false;
    bool noActivationScope = false;
};

// Decides without creating anything. A classic choice means that the window is made by definition
// number and the class names just the group it joins; otherwise the class and attributes go
// straight to CreateNewWindow.
WindowChoice ChooseWindow(int32_t layer, int16_t code, bool hasParent, bool closeBox) {
    WindowChoice c;
    auto classic = [&](WindowClass groupOf) {
        c.classic = true;
        c.windowClass = groupOf;
    };
    switch (layer) {
    case kLayerDocument:
        // Four codes have an equivalent in window attributes; another code keeps its classic
        // definition but still sits among the document windows.
        if (code == 0)
            c.attributes = kWindowCollapseBoxAttribute | kWindowResizableAttribute;
        else if (code == 4)
            c.attributes = kWindowCollapseBoxAttribute;
        else if (code == 8)
            c.attributes =
                kWindowCollapseBoxAttribute | kWindowResizableAttribute | kWindowFullZoomAttribute;
        else if (code == 12)
            c.attributes = kWindowCollapseBoxAttribute | kWindowFullZoomAttribute;
        else
            classic(kDocumentWindowClass);
        break;
    case kLayerToolBar:
        c.windowClass = kToolbarWindowClass;
        break;
    case kLayerFloating:
        c.windowClass = kFloatingWindowClass;
        // Both families start at a multiple of 16, so the low four bits of the code are the
        // variant. 1994 is 1984 + 10 and gets resizing and a side title bar. The two families give
        // the bits different meanings: 4 is full zoom here and resizing in the older one.
        if (InFamily(code, kNewFloatingFirst)) {
            if (code & 2) c.attributes |= kWindowResizableAttribute;
            if (code & 4) c.attributes |= kWindowFullZoomAttribute;
            if (code & 8) c.attributes |= kWindowSideTitlebarAttribute;
        } else if (InFamily(code, kOldFloatingFirst)) {
            if (code & 4) c.attributes |= kWindowResizableAttribute;
            if (code & 8) c.attributes |= kWindowFullZoomAttribute;
        } else {
            // A floating code outside the families uses its own definition; codes 2 and 3 also get
            // no activation scope, so the system does not activate them on a click.
            classic(kFloatingWindowClass);
            for (int16_t none : kNoScopeTypeCodes)
                if (code == none) c.noActivationScope = true;
        }
        break;
    case kLayerModal:
        c.closeBoxAllowed = false;
        // A modal window with a parent becomes a sheet: resizable for codes 0 and 8, an alert
        // sheet for the others. Neither gets a close box.
        if (hasParent) {
            if (code == 0 || code == 8) {
                c.windowClass = kSheetWindowClass;
                c.attributes = kWindowResizableAttribute;
            } else {
                c.windowClass = kSheetAlertWindowClass;
            }
        } else if (code == 0) {
            c.closeBoxAllowed = true;
            // For code 0 the close box decides the route: asked for, it takes the classic window
            // in the alert group; otherwise it is a resizable movable modal window.
            if (closeBox) {
                classic(kAlertWindowClass);
            } else {
                c.windowClass = kMovableModalWindowClass;
                c.attributes = kWindowResizableAttribute;
            }
        } else if (code == 1) {
            c.windowClass = kModalWindowClass;
        } else if (code == 5) {
            c.windowClass = kMovableModalWindowClass;
        } else if (code == 7) {
            c.windowClass = kAlertWindowClass;
        } else if (code == 9) {
            c.windowClass = kMovableAlertWindowClass;
        } else {
            c.closeBoxAllowed = true;
            classic(kAlertWindowClass);
        }
        break;
    case kLayerHelpClassic:
        classic(kHelpWindowClass);
        break;
    case kLayerOwnGroup:
        classic(kDocumentWindowClass);
        c.ownGroup = true;
        break;
    case kLayerHelpClass:
        c.windowClass = kHelpWindowClass;
        break;
    case kLayerHelp:
        c.windowClass = kHelpWindowClass;
        c.closeBoxAllowed = false;
        break;
    case kLayerUtility:
        classic(kUtilityWindowClass);
        break;
    // An unlisted layer keeps the defaults: a document-class window with no attributes beyond
    // those added below.
    default:
        break;
    }
    // Classic windows take no attributes here; their close box is passed to NewCWindow instead.
    if (!c.classic) {
        c.attributes |= kWindowLiveResizeAttribute;
        if (closeBox && c.closeBoxAllowed) c.attributes |= kWindowCloseBoxAttribute;
    }
    return c;
}

// The application's own group: the movable modal group's attributes, the document group's
// parent, right in front of the document group.
WindowGroupRef OwnGroup() {
    // The group is made on first use and kept while it stays valid. On failure null is returned,
    // and CreateAppWindow then leaves the window in the group the system gave it.
    if (gAppWindows.ownGroup && IsValidWindowGroup(gAppWindows.ownGroup))
        return gAppWindows.ownGroup;
    gAppWindows.ownGroup = nullptr;
    WindowGroupAttributes attributes = 0;
    GetWindowGroupAttributes(GetWindowGroupOfClass(kMovableModalWindowClass), &attributes);
    WindowGroupRef group = nullptr;
    if (CreateWindowGroup(attributes, &group) != noErr) return nullptr;
    WindowGroupRef documents = GetWindowGroupOfClass(kDocumentWindowClass);
    // The parent is set before the ordering, since groups are stacked among siblings. The next
    // call sends the document group behind the new one, which puts the new one in front.
    SetWindowGroupParent(group, GetWindowGroupParent(documents));
    SendWindowGroupBehind(documents, group);
    gAppWindows.ownGroup = group;
    return group;
}

// Dereferences the tool bar unchecked, so callers test ToolBarWindowExists first. The structure
// region includes the frame, so this is the lowest line the bar covers.
int16_t ToolBarBottom() {
    Rect r{};
    GetWindowBounds(gToolBar->GetWindow(), kWindowStructureRgn, &r);
    return r.bottom;
}

void MarkMainWindowChanged(WindowRef window) {
    if (window && window == gHiddenMainWindow) EventGlobals().mainWindowMoved = true;
}

void InvalidateWholePort(WindowRef window) {
    Rect bounds{};
    GetWindowPortBounds(window, &bounds);
    InvalWindowRect(window, &bounds);
}

// Tracks the drag until the mouse is released. The limits are sizes, not a position: top and left
// hold the least height and width, bottom and right the greatest. The whole content is redrawn
// only if the size changed.
bool GrowWithin(WindowRef window, Point start, const Rect& limits) {
    if (!IsValidWindowPtr(window)) return false;
    Rect now{};
    const bool changed = ResizeWindow(window, start, &limits, &now);
    if (changed) {
        InvalidateWholePort(window);
        MarkMainWindowChanged(window);
    }
    return changed;
}

} // namespace

// A second call keeps the existing registry. If memory runs out the registry stays null, and
// lookups then answer a count of 0 and an index of -1.
void InitWindowKindRegistry() {
    if (gAppWindows.registry) return;
    const Size size =
        static_cast<Size>(kEntriesOffset + kWindowKindCount * sizeof(WindowKindEntry));
    gAppWindows.registry = NewHandleClear(size);
    if (!gAppWindows.registry) return;
    auto* header = reinterpret_cast<WindowKindRegistryHeader*>(*gAppWindows.registry);
    header->count = kWindowKindCount;
    header->entrySize = static_cast<int16_t>(sizeof(WindowKindEntry));
    WindowKindEntry* e = Entries();
    e[0] = WindowKindEntry{kToolBarKindCode, ToolBarWindowKindHandler, {0, 0, 0, 0}, 1, 0};
    e[1] = WindowKindEntry{kDialogKindCode, DialogWindowKindHandler, {0, 0, 0, 0}, 0, 0};
    // Kinds with a null handler are known to the registry, but SendToWindowKindHandler reports
    // their messages as not handled.
    e[2] = WindowKindEntry{kUserKindCode, nullptr, {0, 0, 0, 0}, 0, 0};
    e[3] = WindowKindEntry{kTableKindCode, nullptr, {0, 0, 0, 0}, 0, 0};
}

int16_t FindWindowKind(OSType code) {
    const WindowKindEntry* e = Entries();
    for (int16_t i = 0; e && i < CountWindowKinds(); ++i)
        if (e[i].code == code) return i;
    return -1;
}

int16_t CountWindowKinds() {
    if (!Entries()) return 0;
    return reinterpret_cast<const WindowKindRegistryHeader*>(*gAppWindows.registry)->count;
}

// The pointer is valid only while the registry block stays where it is; use it at once.
const WindowKindEntry* GetWindowKindEntry(int16_t index) {
    if (index < 0 || index >= CountWindowKinds()) return nullptr;
    return &Entries()[index];
}

void SetWindowKindCode(WindowRef window, OSType kindCode) {
    WindowRecord* e = nullptr;
    if (!FindWindowRecord(window, &e, true) || !e) return;
    SetWindowUpdateHandler(window, KindWindowUpdateHandler, window, nullptr, nullptr);
    SetWindowResizeHandler(window, KindWindowResizeHandler, window, nullptr, nullptr);
    // The record is looked up again after the handlers are installed, so the fields are not
    // written through a pointer taken before those calls.
    if (!FindWindowRecord(window, &e, false) || !e) return;
    // Assigning a kind also clears the palette group. SetWindowKindAndGroup therefore sets the
    // group afterwards; the other order would lose it.
    e->paletteGroup = 0;
    e->kindCode = kindCode;
    // An unregistered kind stores -1, which GetWindowKindEntry answers with null, so messages to
    // such a window go unhandled.
    e->kindIndex = FindWindowKind(kindCode);
    e->environmentWindow = 0;
    for (OSType code : kEnvironmentKinds)
        if (code == kindCode) e->environmentWindow = 1;
}

void SetWindowKindAndGroup(WindowRef window, OSType kindCode, int32_t group) {
    SetWindowKindCode(window, kindCode);
    if (WindowRecord* e = RecordOf(window)) e->paletteGroup = group;
}

// The return value says whether a handler ran; the handler's own answer goes to `result`, which is
// 0 otherwise. A window owned by another process is refused, so its handler does not run on the
// wrong process's stack and globals.
bool SendToWindowKindHandler(int16_t message, void* data, WindowRef window, EventRecord* event,
                             int32_t* result) {
    if (result) *result = 0;
    const WindowRecord* e = RecordOf(window);
    if (!e || e->kindCode == 0 || e->owner != GetCurrentProcessSlot()) return false;
    const WindowKindEntry* entry = GetWindowKindEntry(e->kindIndex);
    // The stored index is checked against the kind code, so an index that no longer fits the
    // registry cannot reach another kind's handler.
    if (!entry || entry->code != e->kindCode || !entry->handler) return false;
    const int32_t answer = entry->handler(window, GetWRefCon(window), message, data, event);
    if (result) *result = answer;
    return true;
}

// Visits windows front to back until the callback returns true. The next window is taken from the
// current one after the callback, so the callback must not dispose of the window it is given.
void ForEachKindWindow(bool (*fn)(WindowRecord* record, void* data), void* data) {
    if (!fn) return;
    for (WindowRef w = FrontWindow(); w; w = GetNextWindow(w))
        if (WindowRecord* e = RecordOf(w); e && e->kindCode != 0 && fn(e, data)) return;
}

void KindWindowUpdateHandler(WindowRef window, void*) {
    const WindowRecord* e = RecordOf(window);
    if (!e || e->kindCode == 0) return;
    // The drawing port is global state. The handler may draw straight into the window, and the
    // caller gets its own port back afterwards.
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(GetWindowPort(window));
    EventRecord update{};
    update.what = updateEvt;
    update.message = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window));
    update.when = TickCount();
    SendToWindowKindHandler(kKindMessageUpdate, nullptr, window, &update);
    SetPort(saved);
}

void KindWindowResizeHandler(WindowRef window, void*) {
    KindWindowResizeWithEvent(nullptr, window);
}

// A null event stands for a size change and a real one is passed on as an event message. Built-in
// dialogs refresh their form on a size change and skip the kind handler.
void KindWindowResizeWithEvent(const EventRecord* event, WindowRef window) {
    if (!event) {
        if (ShellDialogs().IsBuiltInDialogWindow(window)) {
            ShellFormExecution().RefreshDialogForm(window);
            return;
        }
        SendToWindowKindHandler(kKindMessageSizeChanged, nullptr, window, nullptr);
        return;
    }
    // The handler takes a modifiable event; the copy keeps its changes from the caller.
    EventRecord copy = *event;
    SendToWindowKindHandler(kKindMessageEvent, nullptr, window, &copy);
}

int32_t DialogWindowKindHandler(WindowRef window, int32_t, int16_t message, void*,
                                EventRecord* event) {
    switch (message) {
    case 1:
    case 3:
    case 4:
    case 6: {
        // A modeless dialog of the open-dialog list takes its window's events first.
        int32_t result = 0;
        // If the open-dialog list takes the event, its result is final and the built-in dialog
        // code does not see the event a second time.
        if (event && ShellDialogEvents().DispatchEvent(event, &result)) return result;
        return ShellDialogs().DispatchDialogMessage(window, message, event);
    }
    case kKindMessageSizeChanged:
        if (ShellDialogs().IsBuiltInDialogWindow(window))
            ShellFormExecution().RefreshDialogForm(window);
        return 0;
    default:
        return 0;
    }
}

// Accepts the running process's window of whatever layer, but also a document or modal window of
// another process. GetFrontDocumentWindowOfProcess is the stricter search: it requires both the
// owner and the layer.
WindowRef GetFrontWindowForProcess() {
    const int16_t running = GetCurrentProcessSlot();
    for (WindowRef w = FrontWindow(); w; w = GetNextWindow(w)) {
        if (!IsWindowVisible(w)) continue;
        const WindowRecord* e = RecordOf(w);
        if ((e && e->owner == running) || IsDocumentLayer(GetWindowTypeCode(w))) return w;
    }
    return nullptr;
}

WindowRef GetFrontDocumentWindowOfProcess() {
    const int16_t running = GetCurrentProcessSlot();
    for (WindowRef w = FrontWindow(); w; w = GetNextWindow(w)) {
        if (!IsWindowVisible(w)) continue;
        const WindowRecord* e = RecordOf(w);
        if (e && e->owner == running && IsDocumentLayer(e->windowType)) return w;
    }
    return nullptr;
}

WindowRef GetFrontWindowExceptToolBar() {
    for (WindowRef w = FrontWindow(); w; w = GetNextWindow(w))
        if (IsWindowVisible(w) && GetWindowTypeCode(w) != kLayerToolBar) return w;
    return nullptr;
}

// Drop-down windows are recognised by their reference constant, since their layer does not mark
// them as documents.
WindowRef GetFrontDocumentOrPopupWindow() {
    for (WindowRef w = FrontWindow(); w; w = GetNextWindow(w))
        if (IsWindowVisible(w) &&
            (IsDocumentLayer(GetWindowTypeCode(w)) || GetWRefCon(w) == kDropDownWindowRefCon))
            return w;
    return nullptr;
}

// Palette group 0 means that a window takes no part in switching. Otherwise the window is shown if
// its group is the one given and hidden if not.
void ApplyPaletteGroup(WindowRecord* record, int32_t group) {
    if (!record || record->paletteGroup == 0) return;
    WindowRef w = record->window;
    if (record->paletteGroup == group) {
        if (!IsWindowVisible(w)) {
            record->hiddenByPaletteSwitch = 0;
            ShowWindow(w);
        }
    } else if (IsWindowVisible(w)) {
        // Set before the window is hidden, so code run by the hiding already sees the reason. A
        // window that was hidden beforehand is not marked.
        record->hiddenByPaletteSwitch = 1;
        HideWindow(w);
    }
}

void HideAllPaletteGroups() {
    // Hides the grouped windows of all groups as long as -1 is not itself used as a group number.
    ApplyToKindWindows(-1);
}

void SwitchPalettesForFrontWindow(bool force) {
    // Showing and hiding windows can change the front window; the guard turns a nested call into a
    // no-op instead of a recursion.
    if (gAppWindows.switching) return;
    gAppWindows.switching = true;
    if (force) gAppWindows.lastFront = nullptr;
    WindowRef front = nullptr;
    // In the background the loop does not run, so the front stays null and the palettes are hidden
    // below. Collapsed windows are passed over.
    for (WindowRef w = FrontWindow(); w && !gApplicationInBackground; w = GetNextWindow(w)) {
        if (IsWindowVisible(w) && !IsWindowCollapsed(w) && IsDocumentLayer(GetWindowTypeCode(w))) {
            front = w;
            break;
        }
    }
    if (front != gAppWindows.lastFront || force) {
        gAppWindows.lastFront = front;
        WindowRecord* e = front ? RecordOf(front) : nullptr;
        // There are three outcomes. Without a front window of some kind, the groups are hidden. An
        // ungrouped front window brings up the group numbered like its kind code. A front window
        // that itself belongs to a group changes nothing, so the palettes stay as they are.
        if (gApplicationInBackground || !e || e->kindCode == 0)
            ApplyToKindWindows(-1);
        else if (e->paletteGroup == 0)
            ApplyToKindWindows(static_cast<int32_t>(e->kindCode));
    }
    gAppWindows.switching = false;
}

// Moves a group's windows to another group number and later back. With group 5 and value 9, the
// records get 9 and remember 5; restoring with group 5 finds them by the remembered number,
// whatever their present group is.
void ReassignPaletteGroup(int32_t group, int32_t value, bool restore) {
    for (int16_t n = 1; n <= GetWindowTableCount(); ++n) {
        WindowRecord* e = GetWindowTableEntry(n);
        if (!e) continue;
        if (!restore && e->paletteGroup == group) {
            e->savedPaletteGroup = group;
            e->paletteGroup = value;
        } else if (restore && e->savedPaletteGroup == group) {
            e->paletteGroup = group;
            e->savedPaletteGroup = 0;
        }
    }
    // Forgetting the front window makes the next switch with a window in front apply the new
    // numbers, though that window is the same as before.
    gAppWindows.lastFront = nullptr;
}

// To be called when a window goes away: a new window at the same address would otherwise pass for
// the old front window, and the palettes would not be switched.
void ForgetLastFrontWindow(WindowRef window) {
    if (gAppWindows.lastFront == window) gAppWindows.lastFront = nullptr;
}

// Passes on the click that brought a window forward. A kind handler's answer is ignored, so the
// form code gets the click as well; a form context that takes the click ends the matter.
void ForwardSelectingClick(WindowRef window, const EventRecord& event) {
    const WindowRecord* e = RecordOf(window);
    if (!e || (e->kindCode == 0 && !e->attachedObject) || e->owner != GetCurrentProcessSlot())
        return;
    bool taken = false;
    if (e->kindCode != 0) {
        EventRecord copy = event;
        SendToWindowKindHandler(kKindMessageEvent, nullptr, window, &copy);
    } else {
        taken = ShellFormExecution().SendClickToFormContext(e->attachedObject, event);
    }
    if (!taken && !ShellDialogs().IsDrivingBuiltInDialog())
        ShellFormExecution().HandleFormWindowEvent(window, event);
}

// Makes the window hidden, registers it, places it and then shows it, so the user does not see it
// jump. A null result means that no record was made either. Visibility is also withheld while the
// running process is hidden.
WindowRef CreateAppWindow(const Rect* rect, bool constrain, ConstStr255Param title, bool visible,
                          int16_t typeCode, int32_t layerKind, WindowRef parent, WindowRef behind,
                          bool closeBox, int32_t refCon) {
    if (!rect) return nullptr;
    const int32_t layer = LayerKindFromProcID(typeCode, layerKind);
    const int16_t running = GetCurrentProcessSlot();
    const bool shown = visible && !IsProcessHidden(running);
    const bool inFront = behind == kFirstWindowOfClass;
    const WindowChoice choice = ChooseWindow(layer, typeCode, parent != nullptr, closeBox);

    WindowRef window = nullptr;
    if (choice.classic) {
        const unsigned char empty[1] = {0};
        // Created invisible whatever the caller asked; showing comes after grouping and placement.
        // The constructor already sets title, reference constant and order, which the other branch
        // must do itself below.
        window =
            NewCWindow(nullptr, rect, title ? title : empty, false, ClassicDefinition(typeCode),
                       behind, closeBox && choice.closeBoxAllowed, refCon);
        if (window) {
            WindowGroupRef group =
                choice.ownGroup ? OwnGroup() : GetWindowGroupOfClass(choice.windowClass);
            if (group) SetWindowGroup(window, group);
            if (choice.noActivationScope)
                SetWindowActivationScope(window, kWindowActivationScopeNone);
        }
    } else if (CreateNewWindow(choice.windowClass, choice.attributes, rect, &window) != noErr) {
        window = nullptr;
    }
    // Nothing is registered for a window the system did not make.
    if (!window) return nullptr;

    // A child window is registered under its parent's layer rather than its own, so a dialog over
    // a document counts as a document in the searches above. Registration comes before the calls
    // that need the record.
    RegisterWindow(window, running, parent ? GetWindowTypeCode(parent) : layer, parent, 1);
    if (!choice.classic) {
        SetAppWindowTitle(window, title);
        SetWRefCon(window, refCon);
        // A new window starts in front of its class, so it is moved only when another place was
        // asked for.
        if (!inFront) SendBehind(window, behind);
        if (choice.windowClass == kSheetWindowClass ||
            choice.windowClass == kSheetAlertWindowClass) {
            SetThemeWindowBackground(window, kThemeBrushSheetBackgroundTransparent, false);
            SetWindowAlpha(window, kSheetAlpha);
        }
        ApplyWindowProxyIcon(window);
    }
    if (constrain) {
        ConstrainWindowToScreen(window, kWindowStructureRgn,
                                kWindowConstrainMayResize | kWindowConstrainMoveRegardlessOfFit,
                                nullptr, nullptr);
        // The shift is fixed and not measured from the overlap. If the bar ends at 40, a window
        // whose frame starts at 25 and content at 47 has its content moved to 77 and its frame to
        // 55. MoveWindow positions the content, hence content.left and content.top.
        if (ToolBarWindowExists()) {
            Rect structure{}, content{};
            GetWindowBounds(window, kWindowStructureRgn, &structure);
            GetWindowBounds(window, kWindowContentRgn, &content);
            if (structure.top < ToolBarBottom())
                MoveWindow(window, content.left,
                           static_cast<int16_t>(content.top + kToolBarClearance), false);
        }
    }
    // The root control is made before the window is shown and before other controls are added, so
    // that those are embedded in it.
    ControlRef root = nullptr;
    CreateRootControl(window, &root);
    if (shown) {
        ShowAppWindow(window);
        if (inFront) SelectWindow(window);
    }
    WindowAttributes attributes = 0;
    GetWindowAttributes(window, &attributes);
    // The zoomed position starts below the tool bar. The attributes are read back from the window
    // itself, so classic windows with a zoom box are covered too.
    if (ToolBarWindowExists() && (attributes & kWindowFullZoomAttribute)) {
        Rect standard{};
        GetWindowStandardState(window, &standard);
        standard.top = static_cast<int16_t>(standard.top + gToolBar->GetHeight(-1));
        SetWindowStandardState(window, &standard);
    }
    UpdateDefaultProcess();
    // Runs last, once the window is registered, placed and visible.
    if (shown && inFront) SelectAppWindowLayered(window, false, false);
    return window;
}

void* GetAppWindowGroup() {
    return gAppWindows.ownGroup && IsValidWindowGroup(gAppWindows.ownGroup) ? gAppWindows.ownGroup
                                                                            : nullptr;
}

// Only the rectangle's bottom and right count, as least height and width. The upper limit is near
// the top of the 16-bit coordinate range.
bool GrowWindowWithMinimum(const EventRecord& event, const Rect& minimum) {
    WindowRef window = nullptr;
    FindWindow(event.where, &window);
    return GrowWithin(window, event.where,
                      Rect{minimum.bottom, minimum.right, kLargestGrowSize, kLargestGrowSize});
}

bool GrowWindowWithinLimits(const EventRecord& event, int16_t minWidth, int16_t maxWidth,
                            int16_t minHeight, int16_t maxHeight) {
    WindowRef window = nullptr;
    FindWindow(event.where, &window);
    Rect content{};
    if (GetWindowBounds(window, kWindowContentRgn, &content) != noErr) return false;
    const int16_t width = static_cast<int16_t>(content.right - content.left);
    const int16_t height = static_cast<int16_t>(content.bottom - content.top);
    // A window fixed at its present size in both directions needs no drag loop. If the size is
    // fixed but differs from the present one, tracking goes on and can bring it to that size.
    if (minWidth == maxWidth && minWidth == width && minHeight == maxHeight && minHeight == height)
        return false;
    return GrowWithin(window, event.where, Rect{minHeight, minWidth, maxHeight, maxWidth});
}

void ZoomWindowToIdealSize(WindowRef window, int16_t part, int16_t maxWidth, int16_t maxHeight) {
    GDHandle device = nullptr;
    if (GetWindowGreatestAreaDevice(window, kWindowStructureRgn, &device, nullptr) != noErr) return;
    Rect bounds{};
    GetAvailableWindowPositioningBounds(device, &bounds);
    // The tool bar takes room on the main screen only; on other screens the full positioning area
    // is used.
    if (device == GetMainDevice() && ToolBarWindowExists())
        bounds.top = static_cast<int16_t>(bounds.top + gToolBar->GetHeight(-1));
    Rect structure{}, content{};
    GetWindowBounds(window, kWindowStructureRgn, &structure);
    GetWindowBounds(window, kWindowContentRgn, &content);
    // The frame is taken off to get a content size. An area from 62 to 800 with a 22-unit title
    // bar and no bottom frame leaves 716. A maximum of 500 then gives 500, while a maximum of 0 or
    // less sets no limit.
    const int32_t height = int32_t{bounds.bottom} - bounds.top - (content.top - structure.top) -
                           (structure.bottom - content.bottom);
    const int32_t width = int32_t{bounds.right} - bounds.left - (content.left - structure.left) -
                          (structure.right - content.right);
    // A Point holds the vertical part first, so height comes before width.
    Point ideal{static_cast<int16_t>(maxHeight > 0 && maxHeight < height ? maxHeight : height),
                static_cast<int16_t>(maxWidth > 0 && maxWidth < width ? maxWidth : width)};
    ZoomWindowIdeal(window, part, &ideal);
    MarkMainWindowChanged(window);
}

void ZoomAppWindow(WindowRef window, int16_t part, int16_t maxWidth, int16_t maxHeight) {
    if (!IsValidWindowPtr(window)) return;
    SetPort(GetWindowPort(window));
    ZoomWindowToIdealSize(window, part, maxWidth, maxHeight);
    InvalidateWholePort(window);
}

void SetAppWindowTitle(WindowRef window, ConstStr255Param title) {
    const unsigned char empty[1] = {0};
    if (!title) title = empty;
    CFStringRef text = CFStringCreateWithPascalString(nullptr, title, kCFStringEncodingMacRoman);
    // The CFString is released on both paths. If it cannot be made or set, the Pascal title is
    // used directly, so the window still gets a title.
    if (text && SetWindowTitleWithCFString(window, text) == noErr) {
        CFRelease(text);
        return;
    }
    if (text) CFRelease(text);
    SetWTitle(window, title);
}

// Arms an icon for one later window; ApplyWindowProxyIcon uses it up. CreateAppWindow applies it
// only to windows not made by classic definition, so a classic one leaves it armed.
void SetNextWindowProxyIcon(int16_t n) {
    gAppWindows.armedProxyIcon = n;
}

int16_t GetNextWindowProxyIcon() {
    return gAppWindows.armedProxyIcon;
}

void ApplyWindowProxyIcon(WindowRef window) {
    if (!gAppWindows.proxyIconsRegistered) {
        // Set before the loop, so a missing or refused icon is not tried again for each window;
        // its slot stays null and is skipped.
        gAppWindows.proxyIconsRegistered = true;
        for (int16_t i = 0; i < kProxyIconCount; ++i) {
            const int16_t id = static_cast<int16_t>(kFirstProxyIcon + i);
            gAppWindows.proxyIcons[i] = nullptr;
            Handle family = GetResource(kIconFamilyResource, id);
            if (!family ||
                RegisterIconRefFromIconFamily(kProxyIconCreator, static_cast<OSType>(id), family,
                                              &gAppWindows.proxyIcons[i]) != noErr)
                gAppWindows.proxyIcons[i] = nullptr;
        }
    }
    const int16_t n = gAppWindows.armedProxyIcon;
    // Disarmed before the range check, so an invalid number does not linger for the next window
    // either.
    gAppWindows.armedProxyIcon = 0;
    if (n < kFirstProxyIcon || n >= kFirstProxyIcon + kProxyIconCount) return;
    if (IconRef icon = gAppWindows.proxyIcons[n - kFirstProxyIcon]; icon && IsValidIconRef(icon))
        SetWindowProxyIcon(window, icon);
}

void DrawControlNow(ControlRef control) {
    if (!IsControlVisible(control)) return;
    GrafPtr port = nullptr;
    GetPort(&port);
    // Draw1Control draws in the control's own window. When another port is current, such as an
    // offscreen one, the drawing must go there instead.
    if (port && GetWindowFromPort(port) == GetControlOwner(control))
        Draw1Control(control);
    else
        DrawControlInCurrentPort(control);
}

bool IsMarkerControl(ControlRef control) {
    Str255 title;
    GetControlTitle(control, title);
    // The length must be exactly 3, so a longer title that begins with the same bytes does not
    // count. Testing it first also keeps the bytes beyond a shorter title from being read.
    return title[0] == 3 && title[1] == 0xC5 && title[2] == 0xB9 && title[3] == 0xBE;
}

void ResetAppWindows() {
    gApplicationInBackground = false;
    for (int16_t i = 0; i < kProxyIconCount; ++i) {
        IconRef icon = gAppWindows.proxyIcons[i];
        if (icon && IsValidIconRef(icon)) {
            // Releasing gives up the reference held here, and unregistering removes the creator
            // and type pair, so a later run can register the icons anew.
            ReleaseIconRef(icon);
            UnregisterIconRef(kProxyIconCreator, static_cast<OSType>(kFirstProxyIcon + i));
        }
    }
    // The registry lives for the whole run; a reset forgets it with the memory it came from.
    gAppWindows = AppWindowsState();
}

// True when the state equals what ResetAppWindows leaves; building the registry or registering the
// icons is enough to make it false.
bool AppWindowsAtStart() {
    const AppWindowsState& a = gAppWindows;
    bool iconsGone = true;
    for (IconRef icon : a.proxyIcons)
        iconsGone = iconsGone && !icon;
    return !gApplicationInBackground && !a.registry && !a.lastFront && !a.switching &&
           !a.ownGroup && a.armedProxyIcon == 0 && !a.proxyIconsRegistered && iconsGone;
}
