/*
 * Keeps one record per application window and, on top of that, decides which window is active and
 * collects redraw requests. RegisterWindow adds a record; UnregisterWindow removes it with the
 * window's pending update and queued events. Lookups go through IndexOf, which counts from 1 and
 * answers 0 for an unknown window. Selecting a window moves the active flag between records and
 * sends activation messages to the owners, while a modal focus window overrides those flags.
 * Invalidated areas wait in a linked list until an update hands them to the system.
 * InitWindowTable has to run before anything can be registered.
 */
#include "shell/windows/WindowTable.h"

#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/Menus.h>
#include <kzmac/QDPorts.h>

#include <cctype>
#include <cstring>

#include "shell/globals/ShellServices.h"
#include "shell/processes/ProcessTable.h"
#include "shell/processes/Scheduler.h"
#include "shell/windows/HelpTipWindow.h"
#include "shell/windows/ToolBarKz.h"
#include "shell/windows/WindowCallouts.h"
#include "toolbox/system/VKzEvent.h"
#include "toolbox/system/VSystem.h"

WindowRef gHiddenMainWindow = nullptr;
WindowRef gCurrentWindow = nullptr;

namespace {

// Compared with >, so 0x1040 is the first version that passes.
constexpr int32_t kSystemVersion1040 = 0x103F;
constexpr int32_t kNextKindSheet = 6;
constexpr uint32_t kClassAltPlain = 9;

// A pending update entry: a relocatable block linked newest first.
struct PendingUpdate {
    WindowRef window;
    RgnHandle region; // window-local
    int32_t flag;
    Handle next;
    // Null in the newest entry, which pendingHead names.
    Handle previous;
    // The owner when the entry was made; used only when the window has no table record any more.
    int16_t owner;
};

// The table's own state: its entries, the kind of the next window, the pending updates (newest
// first) and whether they are collected, and the values the other parts read and set.
struct WindowTableState {
    // Grow replaces this block and RemoveEntry shifts its contents, so a WindowRecord pointer must
    // not be kept across a registration or removal.
    WindowRecord* entries = nullptr;
    int16_t count = 0;
    int16_t capacity = 0;
    int32_t nextWindowKind = 0;
    NextWindowFlags nextWindowFlags;
    Handle pendingHead = nullptr;
    // While false, new updates are ignored and the list is empty.
    bool pendingLive = false;
    WindowTableGlobals globals;
};
WindowTableState gWindows;

// The pointer is into a relocatable block: fetch it again after a call that may move memory
// instead of keeping it.
PendingUpdate* P(Handle h) {
    return reinterpret_cast<PendingUpdate*>(*h);
}

// Enlarges the table by kWindowTableGrowth records. On failure the old table stays in use
// unchanged. The sum is made in 32 bits so that the limit of the 16-bit capacity can be tested
// before it is stored.
bool Grow() {
    const int32_t capacity = gWindows.capacity + kWindowTableGrowth;
    if (capacity > INT16_MAX) return false;
    auto* grown = reinterpret_cast<WindowRecord*>(
        NewPtrClear(capacity * static_cast<Size>(sizeof(WindowRecord))));
    if (!grown) return false;
    if (gWindows.entries) {
        std::memcpy(grown, gWindows.entries, gWindows.count * sizeof(WindowRecord));
        DisposePtr(reinterpret_cast<Ptr>(gWindows.entries));
    }
    gWindows.entries = grown;
    gWindows.capacity = static_cast<int16_t>(capacity);
    return true;
}

int16_t IndexOf(WindowRef window) {
    if (!window) return 0;
    for (int16_t i = 0; i < gWindows.count; ++i)
        if (gWindows.entries[i].window == window) return static_cast<int16_t>(i + 1);
    return 0;
}

WindowRecord* EntryOf(WindowRef window) {
    const int16_t n = IndexOf(window);
    return n ? &gWindows.entries[n - 1] : nullptr;
}

// Finds the record, registering the window first if needed. Still null for a null window, for the
// unregistered window class, before the table is made and when it cannot grow.
WindowRecord* EntryRegistering(WindowRef window) {
    WindowRecord* e = nullptr;
    FindWindowRecord(window, &e, true);
    return e;
}

void RemoveEntry(int16_t n) {
    if (n < 1 || n > gWindows.count) return;
    // Closes the gap and keeps the order: with 5 records, removing number 2 moves the 3 behind it
    // down one place. Callers that remove while looping therefore count downwards.
    std::memmove(&gWindows.entries[n - 1], &gWindows.entries[n],
                 (gWindows.count - n) * sizeof(WindowRecord));
    --gWindows.count;
    std::memset(&gWindows.entries[gWindows.count], 0, sizeof(WindowRecord));
}

// Removes the queued events of every live slot whose message is the window.
void DropQueuedEventsOf(WindowRef window) {
    // Must be the same conversion as in SendActivation, or the messages would not be recognised.
    const auto message = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window));
    for (int16_t slot = 1; slot <= GetSchedulerSlotCount(); ++slot) {
        SchedulerSlot* s = GetSchedulerSlot(slot);
        if (!s || !s->alive || !s->eventQueue) continue;
        VKzEvent* previous = nullptr;
        VKzEvent* e = s->eventQueue->GetHead();
        while (e) {
            // Read before e is taken out of the queue, after which e may no longer be used.
            VKzEvent* next = e->GetNext();
            if (e->GetEventRecord().message == message) {
                if (previous) {
                    s->eventQueue->RemoveAfter(e, previous);
                } else if (VKzEvent* head = s->eventQueue->RemoveHead()) {
                    head->Release();
                }
            } else {
                // Advances only past events that stay, so it is still the predecessor after
                // several removals in a row.
                previous = e;
            }
            e = next;
        }
    }
}

Handle FindPending(WindowRef window) {
    for (Handle h = gWindows.pendingHead; h; h = P(h)->next)
        if (P(h)->window == window) return h;
    return nullptr;
}

// Unlinks the entry from both neighbours, or from the head, and frees its region and block. Null
// is accepted so that the result of FindPending can be passed straight in.
void DropPending(Handle h) {
    if (!h) return;
    PendingUpdate* p = P(h);
    if (p->previous)
        P(p->previous)->next = p->next;
    else
        gWindows.pendingHead = p->next;
    if (p->next) P(p->next)->previous = p->previous;
    if (p->region) DisposeRgn(p->region);
    DisposeHandle(h);
}

Handle MakePending(WindowRef window) {
    Handle h = NewHandleClear(sizeof(PendingUpdate));
    if (!h) return nullptr;
    // Allocated before P(h) is taken, because an allocation may move the block.
    RgnHandle region = NewRgn();
    if (!region) {
        DisposeHandle(h);
        return nullptr;
    }
    PendingUpdate* p = P(h);
    p->window = window;
    p->region = region;
    // Kept in the entry so that the update can still be assigned to a process once the window's
    // record is gone.
    p->owner = GetWindowProcess(window);
    p->next = gWindows.pendingHead;
    if (gWindows.pendingHead) P(gWindows.pendingHead)->previous = h;
    gWindows.pendingHead = h;
    return h;
}

// Delivers an activation message to the window's owner: handed to the selecting click when
// direct and the owner runs now, else queued.
void SendActivation(WindowRef message, WindowRef where, bool activate, bool direct) {
    const int16_t owner = GetWindowProcess(message);
    EventRecord r{};
    r.what = kActivationMessageKind;
    r.message = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(message));
    r.when = TickCount();
    if (where) {
        // The window value travels in the point, high half in v and low half in h: 0x12345678
        // gives v 0x1234 and h 0x5678. A deactivation carries the window that takes over; an
        // activation leaves the point at 0.
        const auto bits = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(where));
        r.where.v = static_cast<int16_t>(bits >> 16);
        r.where.h = static_cast<int16_t>(bits & 0xFFFF);
    }
    r.modifiers = activate ? activeFlag : 0;
    // An owner of 0 means no live process, which must not pass for the running one.
    if (direct && owner != 0 && owner == GetCurrentProcessSlot())
        ForwardSelectingClick(message, r);
    else
        PostMessageToProcess(r, owner);
}

// True for a key with Command, or Command and Shift, that a menu answers. The editing keys A, C,
// V, X and Z are left out, so they go to the active window and not to the front document.
bool IsCommandShortcut(const EventRecord& event) {
    if (event.what != keyDown && event.what != autoKey) return false;
    const uint16_t mods = event.modifiers & (cmdKey | shiftKey | optionKey | controlKey);
    if (mods != cmdKey && mods != (cmdKey | shiftKey)) return false;
    const int key = std::toupper(static_cast<unsigned char>(event.message & charCodeMask));
    if (key == 'A' || key == 'C' || key == 'V' || key == 'X' || key == 'Z') return false;
    return MenuEvent(&event) != 0;
}

} // namespace

bool InitWindowTable() {
    // Frees an earlier table first. It also clears pendingLive, so the flag has to be set after
    // it.
    DisposeWindowTable();
    gWindows.pendingLive = true;
    return Grow();
}

void RegisterWindowsForFirstProcess() {
    if (!gHiddenMainWindow) return;
    for (WindowRef w = FrontWindow(); w; w = GetNextWindow(w)) {
        if (FindWindowRecord(w, nullptr, false)) continue;
        // RegisterWindow replaces a slot the scheduler does not have by the running one, so the
        // owner is written once more below.
        RegisterWindow(w, 1, 0, nullptr, 0);
        SetWindowOwner(w, 1); // slot 1 before it exists: the first process's
    }
}

WindowTableGlobals& WindowGlobals() {
    return gWindows.globals;
}

void ResetWindowTable() {
    // The blocks must be freed before the assignment, which overwrites the only pointers to them.
    // The assignment also resets the counters and next-window settings that disposal leaves alone.
    DisposeWindowTable();
    gWindows = WindowTableState();
}

bool WindowTableAtStart() {
    const WindowTableState& w = gWindows;
    return !w.entries && w.count == 0 && w.capacity == 0 && w.nextWindowKind == 0 &&
           !w.nextWindowFlags.first && !w.nextWindowFlags.second && !w.pendingHead &&
           !w.pendingLive && w.globals.updateInhibitCount == 0 &&
           w.globals.updateNestingCount == 0 && !w.globals.modalFocusWindow &&
           !w.globals.splashWindow;
}

// Frees the records and the pending updates; the windows themselves stay open.
void DisposeWindowTable() {
    DisposePendingUpdates();
    gWindows.pendingLive = false;
    if (gWindows.entries) DisposePtr(reinterpret_cast<Ptr>(gWindows.entries));
    gWindows.entries = nullptr;
    gWindows.count = 0;
    gWindows.capacity = 0;
    WindowGlobals().modalFocusWindow = nullptr;
}

int16_t GetWindowTableCount() {
    return gWindows.count;
}

int16_t GetWindowTableCapacity() {
    return gWindows.capacity;
}

WindowRecord* GetWindowTableEntry(int16_t n) {
    return n >= 1 && n <= gWindows.count ? &gWindows.entries[n - 1] : nullptr;
}

// The window group decides before the class, so a document-class window placed in the floating
// group counts as floating. The class is consulted only when none of the listed groups contains
// the window, as can happen with sheets.
int32_t GetWindowLayerKind(WindowRef window) {
    struct GroupKind {
        WindowClass windowClass;
        int32_t kind;
    };
    // Searched in order; the first group that contains the window wins.
    static constexpr GroupKind kGroups[] = {
        {kDocumentWindowClass, kLayerDocument},  {kPlainWindowClass, kLayerDocument},
        {kFloatingWindowClass, kLayerFloating},  {kAlertWindowClass, kLayerModal},
        {kMovableAlertWindowClass, kLayerModal}, {kModalWindowClass, kLayerModal},
        {kMovableModalWindowClass, kLayerModal}, {kUtilityWindowClass, kLayerUtility},
        {kHelpWindowClass, kLayerHelp},          {kToolbarWindowClass, kLayerToolBar},
    };
    for (const GroupKind& g : kGroups)
        if (IsWindowContainedInGroup(window, GetWindowGroupOfClass(g.windowClass))) return g.kind;
    WindowClass c = 0;
    // An unreadable class counts as a document, whereas a class not listed below gives 0.
    if (GetWindowClass(window, &c) != noErr) return kLayerDocument;
    switch (c) {
    case kAlertWindowClass:
    case kMovableAlertWindowClass:
    case kModalWindowClass:
    case kMovableModalWindowClass:
    case kSheetWindowClass:
        return kLayerModal;
    case kFloatingWindowClass:
        return kLayerFloating;
    case kDocumentWindowClass:
    case kPlainWindowClass:
        return kLayerDocument;
    case kUtilityWindowClass:
        return kLayerUtility;
    case kHelpWindowClass:
        return kLayerHelp;
    case kToolbarWindowClass:
        return kLayerToolBar;
    default:
        return 0;
    }
}

bool IsAuxiliaryLayerWindow(WindowRef window) {
    const int32_t kind = GetWindowLayerKind(window);
    return kind == kLayerToolBar || kind == kLayerFloating || kind == kLayerHelp;
}

// A kind given by the caller wins. Otherwise the window definition's number is the procID without
// its low four variation bits: 1985 / 16 is 124, hence floating.
int32_t LayerKindFromProcID(int16_t procID, int32_t kind) {
    if (kind != 0) return kind;
    if (procID == 1 || procID == 5) return kLayerModal;
    if (procID == 255) return kLayerHelp;
    const int32_t family = procID / 16;
    if (family == 45 || family == 124) return kLayerFloating;
    return kLayerDocument;
}

void SetNextWindowKind(int32_t kind) {
    // Above 0x103F a requested sheet is recorded as a modal window instead.
    if (kind == kNextKindSheet && GetSystemVersion() > kSystemVersion1040) kind = kLayerModal;
    gWindows.nextWindowKind = kind;
}

int32_t GetNextWindowKind() {
    return gWindows.nextWindowKind;
}

void SetNextWindowFlags(NextWindowFlags flags) {
    gWindows.nextWindowFlags = flags;
}

NextWindowFlags GetNextWindowFlags() {
    return gWindows.nextWindowFlags;
}

// Adds a record for the window, or, if it has one, changes only its owner and type, so that
// handlers, flags and the attached object survive. Does nothing before the table exists or for the
// unregistered class.
void RegisterWindow(WindowRef window, int16_t slot, int32_t kind, WindowRef parent, uint8_t flag) {
    if (!gWindows.entries || !window) return;
    WindowClass windowClass = 0;
    if (GetWindowClass(window, &windowClass) == noErr && windowClass == kUnregisteredWindowClass)
        return;
    if (slot < 1 || slot > GetSchedulerSlotCount()) slot = GetCurrentProcessSlot();
    if (kind == 0) kind = GetWindowLayerKind(window);
    if (WindowRecord* e = EntryOf(window)) {
        e->owner = slot;
        e->windowType = kind;
        return;
    }
    if (gWindows.count == gWindows.capacity && !Grow()) return;
    // The reference is taken only after Grow, which may have replaced the block.
    WindowRecord& e = gWindows.entries[gWindows.count++];
    std::memset(&e, 0, sizeof e);
    e.window = window;
    e.owner = slot;
    e.windowType = kind;
    e.sizeLimits[1] = INT16_MAX;
    e.sizeLimits[3] = INT16_MAX;
    e.kindIndex = -1;
    e.flag2 = 1;
    e.registrationFlag = flag;
    // Just the starting value; SetWindowActivatable can change it. Type 2, for example, starts at
    // 0 and SelectAppWindowLayered refuses it.
    e.activatable = (kind == 1 || kind == 3 || kind == 4 || kind == 6) ? 1 : 0;
    e.sheetParent = parent;
    // The next kind serves one new window. Updating an existing record returns earlier and leaves
    // it set.
    gWindows.nextWindowKind = 0;
    // Reached once per record, since a window already in the table has returned above.
    InstallWindowEventHandler(window);
}

// Makes the table and the queues forget the window without disposing of it. A window that has no
// record still loses its modal focus and queued events.
void UnregisterWindow(WindowRef window) {
    if (!window) return;
    if (WindowGlobals().modalFocusWindow == window) WindowGlobals().modalFocusWindow = nullptr;
    if (gWindows.pendingLive) DropPending(FindPending(window));
    // IndexOf gives 0 for an unknown window, which RemoveEntry ignores.
    RemoveEntry(IndexOf(window));
    DropQueuedEventsOf(window);
}

// Answers the record's number from 1, or 0 with a null record. The record pointer holds only until
// the table next changes.
int16_t FindWindowRecord(WindowRef window, WindowRecord** out, bool registerIt) {
    if (out) *out = nullptr;
    int16_t n = IndexOf(window);
    if (!n && registerIt && window) {
        RegisterWindow(window, GetCurrentProcessSlot(), 0, nullptr, 0);
        // Searched again because RegisterWindow reports no result and may have refused.
        n = IndexOf(window);
    }
    if (n && out) *out = &gWindows.entries[n - 1];
    return n;
}

bool GetWindowRecordCopy(WindowRef window, WindowRecord* out) {
    const WindowRecord* e = EntryOf(window);
    if (out) {
        if (e) {
            *out = *e;
        } else {
            // An unknown window yields a cleared record of document type, so the copy is defined
            // even when the answer is false.
            std::memset(out, 0, sizeof *out);
            out->windowType = kLayerDocument;
        }
    }
    return e != nullptr;
}

int16_t GetWindowProcess(WindowRef window) {
    if (!window || GetSchedulerSlotCount() == 0) return 0;
    // These two windows count as the first process's without needing a record.
    if ((gToolBar && window == gToolBar->GetWindow()) || window == WindowGlobals().splashWindow)
        return 1;
    const WindowRecord* e = EntryOf(window);
    if (!e) return 0;
    const SchedulerSlot* s = GetSchedulerSlot(e->owner);
    // A record may still name a slot whose process has ended; that answers 0, like no owner.
    return s && s->alive ? e->owner : 0;
}

void SetWindowOwner(WindowRef window, int16_t slot) {
    if (WindowRecord* e = EntryOf(window)) {
        e->owner = slot;
        return;
    }
    RegisterWindow(window, slot, 0, nullptr, 0);
    // Stores the slot as given, undoing the replacement RegisterWindow makes for a slot out of
    // range.
    if (WindowRecord* e = EntryOf(window)) e->owner = slot;
}

// Closes the windows of an ending process. The hidden main window only loses its record. Update
// handlers are held off until all of it is done.
void RemoveProcessWindows(int16_t slot) {
    ++WindowGlobals().updateInhibitCount;
    HideHelpTip();
    PurgeDeadWindows();
    for (int16_t n = gWindows.count; n >= 1; --n) {
        // Disposing of a window can take further records out, so n may by now lie past the end.
        if (n > gWindows.count || gWindows.entries[n - 1].owner != slot) continue;
        // Copied first, because UnregisterWindow shifts another record into this place.
        WindowRef window = gWindows.entries[n - 1].window;
        UnregisterWindow(window);
        if (window != gHiddenMainWindow) {
            ForgetLastFrontWindow(window);
            HideAndDisposeWindow(window);
        }
    }
    --WindowGlobals().updateInhibitCount;
}

void PurgeDeadWindows() {
    for (int16_t n = gWindows.count; n >= 1; --n)
        if (n <= gWindows.count && !IsValidWindowPtr(gWindows.entries[n - 1].window))
            UnregisterWindow(gWindows.entries[n - 1].window);
}

void HideAndDisposeWindow(WindowRef window) {
    if (!IsValidWindowPtr(window)) return;
    // Goes through HideAppWindow so that a sheet is taken off its parent properly before it is
    // disposed of.
    if (IsWindowVisible(window)) HideAppWindow(window);
    ShellFormExecution().ReleaseWindowControls(window);
    DisposeWindow(window);
}

int32_t GetWindowTypeCode(WindowRef window) {
    const WindowRecord* e = EntryOf(window);
    return e ? e->windowType : 0;
}

WindowRef GetSheetParent(WindowRef window) {
    const WindowRecord* e = EntryOf(window);
    return e ? e->sheetParent : nullptr;
}

void* GetWindowAttachedObject(WindowRef window) {
    const WindowRecord* e = EntryOf(window);
    return e ? e->attachedObject : nullptr;
}

// Hands back the object stored before without freeing it. Null means either that there was none or
// that the window could not be registered.
void* SetWindowAttachedObject(void* object, WindowRef window) {
    WindowRecord* e = EntryRegistering(window);
    if (!e) return nullptr;
    void* previous = e->attachedObject;
    e->attachedObject = object;
    return previous;
}

void SetWindowModalState(WindowRef window, bool active) {
    if (WindowRecord* e = EntryRegistering(window)) e->modalActive = active ? 1 : 0;
}

bool GetWindowModalState(WindowRef window) {
    const WindowRecord* e = EntryOf(window);
    return e && e->modalActive != 0;
}

WindowRef GetFrontModalWindow() {
    if (WindowGlobals().modalFocusWindow) return WindowGlobals().modalFocusWindow;
    for (WindowRef w = FrontWindow(); w; w = GetNextWindow(w))
        if (IsWindowVisible(w) && GetWindowModalState(w)) return w;
    return nullptr;
}

void SetWindowUpdateHandler(WindowRef window, WindowUpdateHandler handler, void* data,
                            WindowUpdateHandler* oldHandler, void** oldData) {
    // The old pair is reported so that a caller can put it back later. Without a record both come
    // back null and nothing is stored.
    WindowRecord* e = EntryRegistering(window);
    if (oldHandler) *oldHandler = e ? e->updateHandler : nullptr;
    if (oldData) *oldData = e ? e->updateData : nullptr;
    if (!e) return;
    e->updateHandler = handler;
    e->updateData = data;
}

void SetWindowResizeHandler(WindowRef window, WindowResizeHandler handler, void* data,
                            WindowResizeHandler* oldHandler, void** oldData) {
    WindowRecord* e = EntryRegistering(window);
    if (oldHandler) *oldHandler = e ? e->resizeHandler : nullptr;
    if (oldData) *oldData = e ? e->resizeData : nullptr;
    if (!e) return;
    e->resizeHandler = handler;
    e->resizeData = data;
}

// Any value other than 0 holds updates back, so each raise needs its own lowering: after two
// raises and one lowering the hold is still 1.
void ChangeWindowUpdateHold(WindowRef window, bool lower) {
    if (WindowRecord* e = EntryOf(window)) e->updateHold += lower ? -1 : 1;
}

int32_t SetWindowUpdateHold(WindowRef window, int32_t value) {
    WindowRecord* e = EntryOf(window);
    if (!e) return 0;
    const int32_t previous = e->updateHold;
    e->updateHold = value;
    return previous;
}

void SetWindowPaletteHidden(WindowRef window, bool hidden) {
    if (WindowRecord* e = EntryRegistering(window)) e->hiddenByPaletteSwitch = hidden ? 1 : 0;
}

// A window without a record is not restricted. Otherwise neither the window, its process nor the
// whole shell may be holding updates, and no update of the same window may be under way, which
// keeps a handler from being entered twice.
bool MayRunUpdateHandlerNow(WindowRef window) {
    const WindowRecord* e = EntryOf(window);
    if (!e) return true;
    if (e->updateHold != 0 || e->updateNesting != 0) return false;
    const SchedulerSlot* s = GetSchedulerSlot(e->owner);
    if (!s || !s->alive || s->waitCounter || s->inUpdateHandler ||
        (s->paused && !s->waitingForEvent) || s->hidden || WindowGlobals().updateInhibitCount != 0)
        return false;
    return s->updateInhibit == 0;
}

void SetWindowActivatable(WindowRef window, bool activatable) {
    WindowRecord* e = EntryRegistering(window);
    if (!e) return;
    e->activatable = activatable ? 1 : 0;
    if (!activatable && e->active) {
        // With the flag cleared here, the selection that follows finds no active record for this
        // window and sends it no deactivation message.
        e->active = 0;
        ActivateFrontWindow(true);
    }
}

bool IsWindowActivatable(WindowRef window) {
    const WindowRecord* e = EntryOf(window);
    return e && e->activatable;
}

// While a window has the modal focus it alone is active, whatever the records say.
bool IsActiveWindow(WindowRef window) {
    if (WindowGlobals().modalFocusWindow) return window == WindowGlobals().modalFocusWindow;
    const WindowRecord* e = EntryOf(window);
    return e && e->active;
}

WindowRef GetActiveWindow() {
    if (WindowGlobals().modalFocusWindow) return WindowGlobals().modalFocusWindow;
    // A record flagged active whose window is hidden or no longer activatable is passed over,
    // which lets ActivateFrontWindow choose another.
    for (int16_t i = 0; i < gWindows.count; ++i)
        if (gWindows.entries[i].active && gWindows.entries[i].activatable &&
            IsWindowVisible(gWindows.entries[i].window))
            return gWindows.entries[i].window;
    return nullptr;
}

// Fills a vacancy only: it returns at once when some window is active. Windows are tried from the
// front until one accepts.
void ActivateFrontWindow(bool documentOnly) {
    if (WindowGlobals().modalFocusWindow || GetActiveWindow()) return;
    for (WindowRef w = FrontWindow(); w; w = GetNextWindow(w)) {
        if (documentOnly) {
            const int32_t type = GetWindowTypeCode(w);
            if (type != 1 && type != 4 && type != 6) continue;
        }
        if (SelectAppWindowLayered(w, false, false)) return;
    }
}

// Moves the active state to the window without changing the window order, which SelectAppWindow
// does first. False also when the window is already active, so it does not mean that the window is
// inactive.
bool SelectAppWindowLayered(WindowRef window, bool direct, bool force) {
    // A modal window keeps the focus.
    if (WindowGlobals().modalFocusWindow) {
        if (window == WindowGlobals().modalFocusWindow) SetUserFocusWindow(window);
        return window == WindowGlobals().modalFocusWindow;
    }
    // Only a live, visible, registered, activatable window that is not already active.
    if (!IsValidWindowPtr(window) || !IsWindowVisible(window)) return false;
    WindowRecord* e = EntryRegistering(window);
    if (!e || !e->activatable || e->active) return false;
    const int32_t type = e->windowType;
    // A registered, activatable window of a smaller type above it keeps it back.
    if (!force) {
        const WindowRef toolBar =
            gToolBar && gToolBar->GetKind() == 2 ? gToolBar->GetWindow() : nullptr;
        // With type 4 asked for and a visible, activatable type 1 above it, the answer is false,
        // as 1 < 4; type 1 below type 4 is let through. The kind 2 tool bar and the help tip never
        // block.
        for (WindowRef w = FrontWindow(); w && w != window; w = GetNextWindow(w)) {
            if (!IsWindowVisible(w) || w == toolBar || w == gHelpTipWindow) continue;
            const WindowRecord* above = EntryOf(w);
            if (above && above->activatable && above->windowType < type) return false;
        }
    }
    // The previous active window is deactivated.
    for (int16_t i = 0; i < gWindows.count; ++i) {
        if (!gWindows.entries[i].active) continue;
        // Cleared before the message goes out, so code that runs during delivery already sees the
        // window as inactive.
        gWindows.entries[i].active = 0;
        // A direct delivery can run the window's own code, which may change the table; the new
        // window's record is therefore looked up afresh afterwards instead of through e.
        SendActivation(gWindows.entries[i].window, window, false, direct);
        break;
    }
    // The new front window is active.
    if (WindowRecord* now = EntryOf(window)) now->active = 1;
    SendActivation(window, nullptr, true, direct);
    SetUserFocusWindow(window);
    return true;
}

void SelectAppWindow(WindowRef window) {
    if (!IsValidWindowPtr(window)) return;
    SelectWindow(window);
    const int32_t type = GetWindowTypeCode(window);
    // Tool bars and floating windows come forward without taking the active state from the
    // document.
    if (type != kLayerToolBar && type != kLayerFloating)
        SelectAppWindowLayered(window, false, false);
}

// Command shortcuts go to the front document even when a floating window is active; ordinary keys
// and the editing shortcuts go to the active window.
WindowRef GetEventTargetWindow(const EventRecord& event) {
    if (WindowGlobals().modalFocusWindow) return WindowGlobals().modalFocusWindow;
    if (IsCommandShortcut(event)) return GetFrontDocumentWindow();
    return GetActiveWindow();
}

void SetModalFocusWindow(WindowRef window) {
    WindowGlobals().modalFocusWindow = window;
}

WindowRef GetModalFocusWindow() {
    return WindowGlobals().modalFocusWindow;
}

bool IsDocumentWindow(WindowRef window) {
    if (!IsValidWindowPtr(window) || !IsWindowVisible(window)) return false;
    const int32_t type = GetWindowTypeCode(window);
    return type == 1 || type == 4 || type == 5 || type == 6;
}

WindowRef GetFrontDocumentLikeWindow() {
    for (WindowRef w = FrontWindow(); w; w = GetNextWindow(w))
        if (IsDocumentWindow(w)) return w;
    return nullptr;
}

// Stricter than GetFrontDocumentLikeWindow: collapsed windows are skipped and only document and
// modal types count.
WindowRef GetFrontDocumentWindow() {
    for (WindowRef w = FrontWindow(); w; w = GetNextWindow(w)) {
        if (!IsWindowVisible(w) || IsWindowCollapsed(w)) continue;
        const int32_t type = GetWindowTypeCode(w);
        if (type == kLayerDocument || type == kLayerModal) return w;
    }
    return nullptr;
}

// Without such a window the answer is still the document type, so test the window in out and not
// the result.
int32_t GetFirstDocumentWindow(WindowRef* out) {
    WindowRef w = GetFrontDocumentLikeWindow();
    if (out) *out = w;
    return w ? GetWindowTypeCode(w) : kLayerDocument;
}

WindowRef NextWindowSkippingClasses(WindowRef window) {
    for (WindowRef w = GetNextWindow(window); w; w = GetNextWindow(w)) {
        // Stays 0 when the class cannot be read, and the window is then not skipped.
        WindowClass c = 0;
        GetWindowClass(w, &c);
        if (c != kUnregisteredWindowClass && c != kClassAltPlain) return w;
    }
    return nullptr;
}

void ShowAppWindow(WindowRef window) {
    WindowRecord* e = EntryRegistering(window);
    if (!e) return;
    // Cleared even when the process is hidden, in which case the window stays hidden for now but
    // no longer counts as hidden by the switch.
    e->hiddenByPaletteSwitch = 0;
    if (IsProcessHidden(e->owner)) return;
    if (e->sheetParent && IsValidWindowPtr(e->sheetParent))
        ShowSheetWindow(window, e->sheetParent);
    else
        ShowWindow(window);
}

void HideAppWindow(WindowRef window) {
    WindowRef parent = nullptr;
    // Asks the system for the parent, not the record, so only a sheet actually attached is hidden
    // as one.
    if (GetSheetWindowParent(window, &parent) == noErr && parent)
        HideSheetWindow(window);
    else
        HideWindow(window);
}

// Shows the process's own window, then selects all its windows in table order, each one coming
// forward over those before it. A hidden or ended process is left alone.
void BringProcessToFront(int16_t slot) {
    const SchedulerSlot* s = GetSchedulerSlot(slot);
    const taskuser* record = GetSlotProcessRecord(slot);
    if (!s || !s->alive || s->hidden || !record || record->free) return;
    if (WindowRef own = record->processWindow; own && IsValidWindowPtr(own)) {
        WindowRecord* e = EntryRegistering(own);
        if (e) {
            e->hiddenByPaletteSwitch = 0;
            if (!IsProcessHidden(e->owner)) {
                if (e->sheetParent)
                    ShowSheetWindow(own, e->sheetParent);
                else
                    ShowWindow(own);
            }
        }
    }
    for (int16_t n = 1; n <= gWindows.count; ++n) {
        if (gWindows.entries[n - 1].owner != slot) continue;
        WindowRef w = gWindows.entries[n - 1].window;
        // Window and type are read before selecting, which may alter the table.
        const int32_t type = gWindows.entries[n - 1].windowType;
        SelectWindow(w);
        if (type != kLayerToolBar && type != kLayerFloating)
            SelectAppWindowLayered(w, false, false);
    }
    // Clears the highlighted menu title.
    HiliteMenu(0);
}

void InvalidateWindowRect(WindowRef window, const Rect* rect) {
    if (!rect) return;
    RgnHandle r = NewRgn();
    if (!r) return;
    RectRgn(r, rect);
    AddPendingUpdateRegion(window, r);
    // The pending entry keeps its own region, so the temporary one is freed here.
    DisposeRgn(r);
}

// Clips the area to the window's port and merges it into the window's one pending entry. If memory
// runs out, the area is dropped.
void AddPendingUpdateRegion(WindowRef window, RgnHandle region) {
    if (!gWindows.pendingLive || !IsValidWindowPtr(window) || !region) return;
    ++WindowGlobals().updateInhibitCount;
    Rect bounds;
    GetWindowPortBounds(window, &bounds);
    RgnHandle clipped = NewRgn();
    RgnHandle port = NewRgn();
    if (clipped && port) {
        RectRgn(port, &bounds);
        SectRgn(region, port, clipped);
        if (!EmptyRgn(clipped)) {
            Handle h = FindPending(window);
            if (!h) h = MakePending(window);
            if (h) {
                // Stored relative to the port's corner: with bounds.left 10 and bounds.top 20, a
                // corner at (15, 30) is kept as (5, 10). FlushPendingUpdate adds the bounds of its
                // own moment, so a changed origin does no harm.
                OffsetRgn(clipped, static_cast<int16_t>(-bounds.left),
                          static_cast<int16_t>(-bounds.top));
                UnionRgn(P(h)->region, clipped, P(h)->region);
            }
        }
    }
    if (clipped) DisposeRgn(clipped);
    if (port) DisposeRgn(port);
    --WindowGlobals().updateInhibitCount;
}

void FlushPendingUpdate(WindowRef window) {
    Handle h = FindPending(window);
    if (!h) return;
    Rect bounds;
    GetWindowPortBounds(window, &bounds);
    RgnHandle region = P(h)->region;
    // Shifted in place, since the entry is dropped right after.
    OffsetRgn(region, bounds.left, bounds.top);
    InvalWindowRgn(window, region);
    DropPending(h);
}

// Must be matched by EndWindowUpdate, which lowers the two nesting counts. The inhibit count is
// raised only while the update is being set up.
void BeginWindowUpdate(WindowRef window) {
    ++WindowGlobals().updateNestingCount;
    ++WindowGlobals().updateInhibitCount;
    if (WindowRecord* e = EntryOf(window)) ++e->updateNesting;
    // Has to come before BeginUpdate, which limits drawing to the system's update region; areas
    // added later would miss this update.
    FlushPendingUpdate(window);
    BeginUpdate(window);
    --WindowGlobals().updateInhibitCount;
}

void EndWindowUpdate(WindowRef window) {
    if (WindowRecord* e = EntryOf(window)) --e->updateNesting;
    EndUpdate(window);
    --WindowGlobals().updateNestingCount;
}

// Begins and ends an update without drawing, which empties the update region. Inside a running
// update, or without a record, only the pending entry is dropped.
void DiscardWindowUpdate(WindowRef window) {
    const WindowRecord* e = EntryOf(window);
    if (!e || e->updateNesting > 0) {
        DropPending(FindPending(window));
        return;
    }
    BeginWindowUpdate(window);
    EndWindowUpdate(window);
}

bool WindowNeedsUpdate(WindowRef window) {
    // The pending list is asked first, as its areas have not reached the system's region yet.
    if (FindPending(window)) return true;
    RgnHandle r = NewRgn();
    if (!r) return false;
    const bool needs = GetWindowRegion(window, kWindowUpdateRgn, r) == noErr && !EmptyRgn(r);
    DisposeRgn(r);
    return needs;
}

bool HasPendingUpdate(WindowRef window) {
    return FindPending(window) != nullptr;
}

// Throws the collected areas away rather than flushing them. A second call returns early, so the
// inhibit count rises only once; ResumePendingUpdates lowers it.
void SuspendPendingUpdates() {
    if (!gWindows.pendingLive) return;
    DisposePendingUpdates();
    gWindows.pendingLive = false;
    ++WindowGlobals().updateInhibitCount;
}

bool PendingUpdatesLive() {
    return gWindows.pendingLive;
}

void ResumePendingUpdates() {
    gWindows.pendingLive = true;
    if (WindowGlobals().updateInhibitCount > 0) --WindowGlobals().updateInhibitCount;
}

void DisposePendingUpdates() {
    // Ends because DropPending moves the head to the next entry each time.
    while (gWindows.pendingHead)
        DropPending(gWindows.pendingHead);
}

int16_t FirstPendingUpdateOwner() {
    if (!gWindows.pendingHead) return 0;
    // The record's owner is preferred, as it may have changed since the entry was made.
    const WindowRecord* e = EntryOf(P(gWindows.pendingHead)->window);
    return e ? e->owner : P(gWindows.pendingHead)->owner;
}

WindowRef FindPendingUpdateWindow(int16_t slot) {
    for (Handle h = gWindows.pendingHead; h; h = P(h)->next) {
        WindowRef w = P(h)->window;
        const WindowRecord* e = EntryOf(w);
        const int16_t owner = e ? e->owner : P(h)->owner;
        if (owner != slot) continue;
        // A held window, or one being updated, is passed over so that an older entry of the same
        // slot can have its turn.
        if (e && (e->updateHold != 0 || e->updateNesting != 0)) continue;
        return w;
    }
    return nullptr;
}
