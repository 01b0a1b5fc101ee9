/*
 * Receives system events, picks the process slot each belongs to and queues it there, and lets
 * processes wait for and take what was queued. On the receiving side ReceiveAndDispatchEvents gets
 * one event, GetEventTargetProcess names the slot, Enqueue applies the queue rules, and a slot
 * already waiting is run at once. On the process side WaitProcessEvent first looks through
 * FindProcessEvent and otherwise blocks in BlockUntilProcessEvent, which hands control to the
 * scheduler. Updates take their own path: Enqueue stores the region per window, and
 * VKzUpdateEvent::Make turns it into an event when a process asks. The two sides meet in gLayer
 * and in the slots' eventQueue, currentEvent and waitingForEvent, and events are reference counted
 * between them.
 */
#include "shell/processes/ProcessEvents.h"

#include <kzmac/CarbonEvents.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/Menus.h>
#include <kzmac/QDPorts.h>

#include <cctype>
#include <cstring>

#include "dbfiles/PseudoResources.h"
#include "shell/globals/GrowZoneState.h"
#include "shell/globals/MemoryHelpers.h"
#include "shell/globals/ShellServices.h"
#include "shell/lifecycle/ProcessRecordEnd.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/ProcessSavedGlobals.h"
#include "shell/processes/Scheduler.h"
#include "shell/windows/AppWindows.h"
#include "shell/windows/HelpTipWindow.h"
#include "shell/windows/ProcessMenuBar.h"
#include "shell/windows/ToolBarKz.h"
#include "shell/windows/VKzMenuBar.h"
#include "shell/windows/WindowTable.h"

// Written by the signal handler and polled on the normal path; volatile sig_atomic_t is the kind
// of object a handler may write.
volatile sig_atomic_t gInterruptSignalPending = 0;

namespace {

constexpr int16_t kAppleEventStackId = 3;
// Kind n has mask bit 1 << n, so clearing bit 1 leaves out mouseDown, which is kind 1.
constexpr uint16_t kEveryEventButMouseDown = 0xFFFD;
const unsigned char kAppleEventProcessName[] = "\x0D"
                                               "Apple events";

constexpr uint32_t kReserveCheckTicks = 600;
constexpr Size kReserveProbeSize = 128000;
constexpr uint16_t kMouseAndKeyMask = 62; // kinds 1 to 5
constexpr uint16_t kCommandAndControl = cmdKey | controlKey;
constexpr uint16_t kCommandControlShift = cmdKey | controlKey | shiftKey;
constexpr uint8_t kEscape = 0x1B;
constexpr uint8_t kCancelKeyWithoutBit5 = 8; // the codes 8 and 40 with bit 5 cleared
// This value and the next are compared with the top byte of an osEvt message, which tells the
// sorts of osEvt apart.
constexpr uint32_t kSuspendResumeMessage = 1;
constexpr uint32_t kMouseMovedMessage = 0xFA;
constexpr int16_t kBeepDuration = 8;
constexpr OSType kAppleEventClass = 0x61657674; // 'aevt'
constexpr OSType kQuitEventId = 0x71756974;     // 'quit'

// The event layer's own state: its re-entry guard, the default process's update under way and
// the tick of the last check of the memory reserve.
struct EventLayerState {
    bool busy = false;
    bool updatingDefault = false;
    uint32_t reserveCheckTick = 0;
    // The values the other parts of the shell read and set.
    EventLayerGlobals globals;
};
EventLayerState gLayer;

// Absolute distance that survives the wrap of the tick counter: now = 5 and start = 0xFFFFFFFB
// give 10. Negating in 64 bits keeps the most negative difference from overflowing.
uint32_t TickDistance(uint32_t now, uint32_t start) {
    const int32_t d = static_cast<int32_t>(now - start);
    return d < 0 ? static_cast<uint32_t>(-static_cast<int64_t>(d)) : static_cast<uint32_t>(d);
}

WindowRef WindowOfMessage(uint32_t message) {
    return reinterpret_cast<WindowRef>(static_cast<uintptr_t>(message));
}

// The kinds whose message field holds a window; FindProcessEvent uses this to drop events whose
// window has been closed meanwhile.
bool ConcernsWindow(uint16_t kind) {
    return kind == updateEvt || kind == activateEvt || kind == kActivationMessageKind;
}

// The kinds that may be thrown away, when a queue is over its limit or when input is flushed.
// Updates, commands and high-level events are not among them, so they survive both.
bool IsInputKind(uint16_t kind) {
    return kind == mouseDown || kind == mouseUp || kind == keyDown || kind == autoKey ||
           kind == kActivationMessageKind;
}

// A range test on the kind numbers 1 to 5, so it takes in keyUp, which IsInputKind does not.
bool IsMouseOrKey(uint16_t kind) {
    return kind >= mouseDown && kind <= autoKey;
}

bool MaskAcceptsUpdates(uint16_t mask) {
    return mask == kKzEveryEventMask || (mask & updateMask);
}

// Takes the event out of the queue, given the event before it (null: it is the head).
void RemoveQueued(VKzEventQueue* queue, VKzEvent* event, VKzEvent* previous) {
    // With a null previous the event argument is not looked at and the head goes, so null may be
    // passed for the head alone. RemoveHead hands the queue's reference to its caller, hence the
    // release here.
    if (previous) {
        queue->RemoveAfter(event, previous);
    } else if (VKzEvent* head = queue->RemoveHead()) {
        head->Release();
    }
}

bool SlotAlive(int16_t slot) {
    const SchedulerSlot* s = GetSchedulerSlot(slot);
    return s && s->alive;
}

// The slot when it is alive, else 0.
int16_t AliveOr0(int16_t slot) {
    return SlotAlive(slot) ? slot : 0;
}

// Keeps the emergency reserve: once every 600 ticks, when it is missing and memory came back.
void CheckEmergencyReserve() {
    if (gEmergencyReserve || GrowZone().growZoneBusy) return;
    const uint32_t now = TickCount();
    // The tick is stored before the probe, so a failed attempt also waits out the full interval
    // before the next one.
    if (TickDistance(now, gLayer.reserveCheckTick) <= kReserveCheckTicks) return;
    gLayer.reserveCheckTick = now;
    // The probe shows that a large block can be had again; it is freed first so that the reserve
    // can use the same room.
    Handle probe = NewHandleNoReserve(kReserveProbeSize);
    if (!probe) return;
    DisposeHandle(probe);
    gEmergencyReserve = NewHandleNoReserve(kEmergencyReserveSize);
    if (gEmergencyReserve) GrowZone().lowMemoryMark = false;
}

// The interrupt signal seen: the stop button of an open progress window, then the quit.
void HandleInterruptSignal() {
    if (!gInterruptSignalPending) return;
    // Cleared before the work, so a signal that arrives during it is kept for the next call.
    gInterruptSignalPending = 0;
    ShellDialogs().StopProgressWindow();
    // Slot 0 stands for the default process. The value 1 sets this quit apart from the one
    // HandleQuitEvent posts with 0.
    PostCommandToProcess(0, kQuitCommand, 1);
}

// Appends e to the slot's queue by the queueing rules.
void Enqueue(SchedulerSlot* s, VKzEvent* e) {
    VKzEventQueue* queue = s->eventQueue;
    const EventRecord& r = e->GetEventRecord();
    if (r.what == updateEvt) {
        // Collected per window: the system's update region becomes a pending one.
        WindowRef window = WindowOfMessage(r.message);
        if (!IsValidWindowPtr(window)) return;
        RgnHandle region = NewRgn();
        if (region && GetWindowRegion(window, kWindowUpdateRgn, region) == noErr) {
            // The update region comes in global coordinates and is stored relative to the content
            // area: with the content at left 100 and top 50, a region starting at (120, 70) is
            // stored from (20, 20).
            Rect content{};
            GetWindowBounds(window, kWindowContentRgn, &content);
            OffsetRgn(region, static_cast<int16_t>(-content.left),
                      static_cast<int16_t>(-content.top));
            AddPendingUpdateRegion(window, region);
        }
        if (region) DisposeRgn(region);
        // The empty update pair clears the system's update region; without it the system would
        // keep reporting the same update.
        BeginUpdate(window);
        EndUpdate(window);
        return;
    }
    if (r.what == autoKey) {
        // A key repeat is queued only when nothing matching the check mask waits already, so
        // repeats do not pile up behind a slow process.
        VKzEventIterator it(queue, kAutoKeyCheckMask);
        if (it.GetCurrent()) return;
    }
    if (r.what == activateEvt || r.what == kActivationMessageKind) {
        VKzEvent* previous = nullptr;
        for (VKzEvent* q = queue->GetHead(); q; previous = q, q = q->GetNext()) {
            const EventRecord& qr = q->GetEventRecord();
            // The XOR finds a queued event for the same window with the opposite active flag: a
            // waiting activate (1) and a new deactivate (0) give 1, so the old one is removed and
            // the new one is not appended. Two with equal flags are both kept.
            if (qr.what == r.what && qr.message == r.message &&
                ((qr.modifiers ^ r.modifiers) & activeFlag)) {
                RemoveQueued(queue, q, previous); // the two cancel out
                return;
            }
        }
    }
    queue->Append(e);
    // Checked after the append, so the oldest input event goes, which may be the new one if no
    // other input is queued. A queue without input events is left to grow past the limit.
    if (queue->GetCount() > kProcessQueueLimit) {
        VKzEvent* previous = nullptr;
        for (VKzEvent* q = queue->GetHead(); q; previous = q, q = q->GetNext()) {
            if (IsInputKind(q->GetEventRecord().what)) {
                RemoveQueued(queue, q, previous);
                break;
            }
        }
    }
}

void AppendTypedKey(uint8_t c) {
    // typedKeys is a length-prefixed string. When it is full, characters 2 to the last move down
    // one place, the oldest is lost, and the new one takes the end; memmove is needed because the
    // ranges overlap.
    if (EventGlobals().typedKeys[0] >= kTypedKeyBufferLength) {
        std::memmove(EventGlobals().typedKeys + 1, EventGlobals().typedKeys + 2,
                     kTypedKeyBufferLength - 1);
        --EventGlobals().typedKeys[0];
    }
    EventGlobals().typedKeys[++EventGlobals().typedKeys[0]] = c;
}

// A visible modal window (type 4) above the window in the list.
bool ModalWindowAbove(WindowRef window) {
    // The walk goes from front to back and stops at the window, so modal windows behind it do not
    // count.
    for (WindowRef w = FrontWindow(); w && w != window; w = GetNextWindow(w))
        if (IsWindowVisible(w) && GetWindowTypeCode(w) == kLayerModal) return true;
    return false;
}

// A click in another part of a window.
int16_t RouteWindowClick(WindowRef window, WindowPartCode part) {
    // A result of 0 here and in the other routing functions means that the event is used up and
    // reaches no process.
    if (ModalWindowAbove(window)) {
        SysBeep(kBeepDuration);
        return 0;
    }
    const int16_t owner = GetWindowProcess(window);
    // Noted before the owner's hidden process window is shown, because showing it can change which
    // window is in front; in that case a click on the former front window is swallowed below.
    const WindowRef frontBefore = GetFrontDocumentOrPopupWindow();
    if (const taskuser* record = GetSlotProcessRecord(owner);
        record && record->processWindow && IsValidWindowPtr(record->processWindow) &&
        !IsWindowVisible(record->processWindow))
        ShowAppWindow(record->processWindow);
    if (window == frontBefore) {
        if (GetFrontDocumentOrPopupWindow() != frontBefore) return 0;
        const int32_t type = GetWindowTypeCode(window);
        if (type != kLayerToolBar && type != kLayerFloating)
            SelectAppWindowLayered(window, false, false);
        return owner;
    }
    // A click in the close box goes to the owner without bringing the window forward.
    if (part == inGoAway) return owner;
    SelectAppWindow(window);
    return owner;
}

// Command and Control held: the window's outline is dragged on the device that holds it.
void DragOutline(WindowRef window, Point where) {
    RgnHandle outline = NewRgn();
    if (!outline) return;
    GetWindowRegion(window, kWindowStructureRgn, outline);
    // The top limit is the menu bar's height, which keeps the outline from being dragged under the
    // menu bar.
    Rect limit{kMenuBarHeight, -32000, 32000, 32000};
    const int32_t moved = DragGrayRgn(outline, where, &limit, &limit, noConstraint, nullptr);
    DisposeRgn(outline);
    if (moved == kDragGrayRgnOutside || moved == 0) return;
    Rect content{};
    GetWindowBounds(window, kWindowContentRgn, &content);
    // The low word is the horizontal move and the high word the vertical one, both signed:
    // 0x000AFFF6 moves the window 10 left and 10 down. The last argument leaves the window's place
    // in the order alone.
    MoveWindow(window, static_cast<int16_t>(content.left + int16_t(moved & 0xFFFF)),
               static_cast<int16_t>(content.top + int16_t(moved >> 16)), false);
}

// Chooses the slot for a click and carries out drags, collapses and selection on the way. The
// order of the tests matters: modal focus and the open drop-down come first, then the Command and
// Control drag, then the event-call process, and the part of the window last.
int16_t TargetOfMouseDown(const EventRecord& r) {
    // A click starts the record of typed characters afresh.
    EventGlobals().typedKeys[0] = 0;
    WindowRef window = nullptr;
    WindowPartCode part = FindWindow(r.where, &window);
    const WindowRef dropDown = gToolBar ? gToolBar->GetDropDownWindow() : nullptr;
    bool redirected = false;
    // While a window holds the modal focus, a click elsewhere is treated as one on the desktop and
    // sent to the focus window's process. The tool bar's open drop-down is exempt, so it can still
    // be used.
    if (WindowGlobals().modalFocusWindow && window != WindowGlobals().modalFocusWindow &&
        !(dropDown && window == dropDown)) {
        redirected = true;
        part = inDesk;
    }
    if (dropDown && window != dropDown) gToolBar->CloseDropDownWindow();
    // Comes before the switch on the part, so the outline drag works even for a click that the
    // modal focus redirected.
    if ((r.modifiers & kCommandAndControl) == kCommandAndControl) {
        if (window && !(gToolBar && window == gToolBar->GetWindow())) DragOutline(window, r.where);
        return 0;
    }
    // Returns before a window is selected or dragged. That work happens when the event-call
    // process passes the click on through ForwardEventToTargetProcess, which routes it a second
    // time.
    if (EventGlobals().eventCallProcess && r.what == mouseDown)
        return EventGlobals().eventCallProcess;
    switch (part) {
    case inDesk:
        return redirected ? GetWindowProcess(WindowGlobals().modalFocusWindow) : 0;
    case inMenuBar: {
        // A click in the menu bar belongs to the front document's process, or to slot 1 when there
        // is no document window.
        if (WindowRef front = GetFrontDocumentWindow()) return GetWindowProcess(front);
        return AliveOr0(1);
    }
    case inDrag:
        if (!ModalWindowAbove(window)) {
            SelectAppWindow(window);
            if (window == gHiddenMainWindow) EventGlobals().mainWindowMoved = true;
            DragWindow(window, r.where, nullptr);
        } else {
            SysBeep(kBeepDuration);
        }
        return 0;
    case inCollapseBox:
        if (TrackBox(window, r.where, inCollapseBox))
            CollapseWindow(window, !IsWindowCollapsed(window));
        return 0;
    default:
        return window ? RouteWindowClick(window, part) : 0;
    }
}

int16_t TargetOfKey(const EventRecord& r) {
    const auto c = static_cast<uint8_t>(r.message & charCodeMask);
    // Recorded before any routing, so keys that are swallowed or go to the event-call process are
    // in the record too.
    AppendTypedKey(c);
    // Control with Escape reaches no process.
    if (c == kEscape && (r.modifiers & controlKey)) return 0;
    if (EventGlobals().eventCallProcess) {
        // The cancel key itself is swallowed. Zeroing the process number sends the following keys
        // along the usual path at once, while the flag stays set as the sign of the cancel.
        if ((r.modifiers & kCommandControlShift) == kCommandControlShift &&
            (c & ~0x20) == kCancelKeyWithoutBit5) {
            EventGlobals().eventCallCancelled = true;
            EventGlobals().eventCallProcess = 0;
            return 0;
        }
        return EventGlobals().eventCallProcess;
    }
    // Without an event-call process the modal focus window comes first, then the key's target
    // window, and slot 1 last.
    if (WindowGlobals().modalFocusWindow) return GetWindowProcess(WindowGlobals().modalFocusWindow);
    WindowRef window = GetEventTargetWindow(r);
    if (window) return GetWindowProcess(window);
    return AliveOr0(1);
}

int16_t TargetOfHighLevel(const EventRecord& r) {
    // A high-level event carries its event ID in the where field: 'quit', 0x71756974, arrives as v
    // = 0x7175 and h = 0x6974. The casts to uint16_t keep a negative half from spoiling the other
    // one.
    const uint32_t id = (uint32_t(uint16_t(r.where.v)) << 16) | uint16_t(r.where.h);
    if (r.message == kAppleEventClass && id == kQuitEventId) {
        HandleQuitEvent();
        return 0;
    }
    // A live Apple event process is reused and just gets the event queued. Otherwise the event is
    // stored before the new fiber is created, so it is in place whenever that fiber first runs.
    if (!SlotAlive(EventGlobals().appleEventProcess)) {
        EventGlobals().pendingAppleEvent = r;
        const int16_t slot = CreateFiberProcess(AppleEventProcessMain, 1,
                                                GetProcessStackSize(kAppleEventFiberStackId), 0);
        // A failed creation is stored as 0, so the event then has no target.
        EventGlobals().appleEventProcess = slot > 0 ? slot : 0;
        // The kind goes to the record the new process bound to its slot.
        if (taskuser* record = GetSlotProcessRecord(EventGlobals().appleEventProcess))
            SetProcessKind(record->processNumber, kProcessKindAppleEvent);
    }
    return EventGlobals().appleEventProcess;
}

// The running slot's queue, or null.
VKzEventQueue* RunningQueue() {
    SchedulerSlot* s = GetSchedulerSlot(GetCurrentProcessSlot());
    return s && s->alive ? s->eventQueue : nullptr;
}

} // namespace

// Builds an update event on demand from the regions that Enqueue collected, or returns null when
// the slot has none pending. The caller owns the reference.
VKzUpdateEvent* VKzUpdateEvent::Make(int16_t slot) {
    WindowRef window = FindPendingUpdateWindow(slot);
    if (!window) return nullptr;
    EventRecord r{};
    r.what = updateEvt;
    r.message = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window));
    r.when = TickCount();
    return new VKzUpdateEvent(r);
}

// Runs the window's update handler for the slot in param. The result is 1 when the update was
// dealt with and 0 when the window is gone, has no handler, belongs to another slot or may not be
// updated now.
int32_t VKzUpdateEvent::Process(int32_t param) {
    WindowRef window = WindowOfMessage(GetEventRecord().message);
    if (!IsValidWindowPtr(window)) return 0;
    if (!IsWindowVisible(window)) {
        // A hidden window needs no drawing, so the update is opened and closed without calling the
        // handler.
        BeginWindowUpdate(window);
        EndWindowUpdate(window);
        return 1;
    }
    WindowRecord* e = nullptr;
    if (!FindWindowRecord(window, &e, false) || !e || !e->updateHandler) return 0;
    if (e->owner != param || !MayRunUpdateHandlerNow(window)) return 0;
    SchedulerSlot* s = GetSchedulerSlot(static_cast<int16_t>(param));
    if (!s) return 0;
    // The handler may change the error words of the process: they are put back.
    const int16_t lastError = gLastError;
    const uint8_t stop = gStopRequest;
    const uint8_t storageFlag = gStorageFlag;
    const uint64_t runtimeError = GetSavedGlobalValue(SavedGlobal::kRuntimeError);
    const uint64_t secondaryError = GetSavedGlobalValue(SavedGlobal::kSecondaryError);
    const int16_t structureError = gPseudoLastError;
    // Both are read before the call, so the window record is not touched once the handler has
    // started. The slot is looked up again afterwards for the same reason: it may be gone.
    const WindowUpdateHandler handler = e->updateHandler;
    void* data = e->updateData;
    // While this is set, ReceiveAndDispatchEvents queues events for the slot but does not run it.
    s->inUpdateHandler = 1;
    handler(window, data);
    if ((s = GetSchedulerSlot(static_cast<int16_t>(param)))) s->inUpdateHandler = 0;
    gLastError = lastError;
    gStopRequest = stop;
    gStorageFlag = storageFlag;
    SetSavedGlobalValue(SavedGlobal::kRuntimeError, runtimeError);
    SetSavedGlobalValue(SavedGlobal::kSecondaryError, secondaryError);
    gPseudoLastError = structureError;
    return 1;
}

// Sets the flag and nothing more, since little else may be done inside a signal handler;
// HandleInterruptSignal does the work on the next pass of the event loop.
void OnInterruptSignal(int) {
    gInterruptSignalPending = 1;
}

namespace {

// An empty handler is enough to keep SIGPIPE from ending the application; a write to a closed pipe
// then fails with EPIPE.
void IgnoreSignal(int) {}

} // namespace

void InstallSignalHandlers() {
    // The braces zero sa_flags, so SA_RESTART is off and a blocking system call may return with
    // EINTR when one of these signals arrives.
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = IgnoreSignal;
    sigaction(SIGPIPE, &action, nullptr);
    action.sa_handler = OnInterruptSignal;
    sigaction(SIGINT, &action, nullptr);
}

// Refers to the live state, not a copy; the reference stays valid across ResetProcessEvents, which
// assigns new contents in place.
EventLayerGlobals& EventGlobals() {
    return gLayer.globals;
}

// Routes at most one event. With ticks of 0 or less it asks the system once; otherwise it goes on
// until an event is left to route or the deadline passes. True means that an event was routed,
// even if no live slot took it.
bool ReceiveAndDispatchEvents(int32_t ticks) {
    // The event layer is busy while it routes.
    gLayer.busy = true;
    CheckEmergencyReserve();
    HandleInterruptSignal();

    // 2, 3, 4.
    const uint8_t oldDispatch = gEventDispatch;
    // The old value is put back after the loop instead of 0, so a nested call leaves the outer
    // one's setting intact.
    gEventDispatch = 1;
    VKzEvent* event = nullptr;
    EventRecord record{};
    const uint32_t deadline = TickCount() + static_cast<uint32_t>(ticks > 0 ? ticks : 0);
    do {
        EventTimeout timeout = kEventDurationNoWait;
        if (ticks > 0) {
            const int32_t left = static_cast<int32_t>(deadline - TickCount());
            // The system counts in seconds and a tick is a sixtieth, so 30 ticks left give 0.5.
            // The rest is worked out anew each round, so swallowed events do not lengthen the
            // wait.
            timeout = left > 0 ? left / 60.0 : 0.0;
        }
        EventRef ref = nullptr;
        if (ReceiveNextEvent(0, nullptr, timeout, true, &ref) != noErr || !ref) {
            if (ticks <= 0 || static_cast<int32_t>(deadline - TickCount()) <= 0) break;
            // In a do loop, continue goes to the condition, so the deadline is tested again before
            // the next receive.
            continue;
        }
        // Installed handlers see the event first; when one reports noErr it is finished and not
        // routed. Mouse-moved events are dropped below as well, and the loop waits on.
        if (SendEventToEventTarget(ref, GetEventDispatcherTarget()) != noErr) {
            EventRecord converted{};
            ConvertEventRefToEventRecord(ref, &converted);
            const bool mouseMoved =
                converted.what == osEvt && (converted.message >> 24) == kMouseMovedMessage;
            if (!mouseMoved) {
                event = new VKzEvent(ref, &converted);
                if (event) record = converted;
            }
        }
        ReleaseEvent(ref);
    } while (!event && ticks > 0 && static_cast<int32_t>(deadline - TickCount()) > 0);

    // 5, 6.
    gEventDispatch = oldDispatch;
    // Done before the target is chosen, because routing may post to the default process.
    if (event) UpdateDefaultProcess();
    if (!event) {
        // Without an event the help tip is still tracked, with a null record that carries the
        // current tick.
        record = EventRecord{};
        record.when = TickCount();
    }
    TrackHelpTip(record);
    SwitchPalettesForFrontWindow(record.what == activateEvt);

    // The event layer is free again.
    gLayer.busy = false;
    if (!event) return false;
    // Routing can create a process or change windows, so the slot is fetched only after it.
    const int16_t target = GetEventTargetProcess(event);
    SchedulerSlot* s = GetSchedulerSlot(target);
    if (s && s->alive && s->eventQueue) {
        s->eventIdleMark = 0;
        s->lastEventTick = TickCount();
        Enqueue(s, event);
        s = GetSchedulerSlot(target);
        // The slot runs at once only if it is waiting, is not inside an update handler and no slot
        // has exclusive use of the scheduler; otherwise the event stays queued.
        if (s && !s->inUpdateHandler && s->waitingForEvent && Scheduler().exclusiveSlot == 0)
            RunProcessSlot(target);
    }
    // Gives up this function's own reference; a queued event lives on through the queue's.
    event->Release();
    return true;
}

// More than a lookup: it may move or select windows, post a quit, record a typed key or start the
// Apple event process. Call it once per event; ForwardEventToTargetProcess is the exception and
// takes care of the repeat.
int16_t GetEventTargetProcess(VKzEvent* event) {
    if (!event) return 0;
    const EventRecord& r = event->GetEventRecord();
    switch (r.what) {
    case osEvt:
        if ((r.message >> 24) == kSuspendResumeMessage) {
            // Bit 0 of a suspend or resume message is 1 for resume, so a clear bit means the
            // application went to the background.
            gApplicationInBackground = (r.message & 1) == 0;
            const int16_t owner = GetWindowProcess(GetFrontDocumentWindow());
            if (gApplicationInBackground) HideAllPaletteGroups();
            return owner;
        }
        return GetWindowProcess(GetFrontWindowExceptToolBar());
    case mouseDown:
    case kMouseDownLikeKind:
        return TargetOfMouseDown(r);
    case mouseUp: {
        WindowRef window = nullptr;
        FindWindow(r.where, &window);
        return GetWindowProcess(window);
    }
    case keyDown:
    case autoKey:
        return TargetOfKey(r);
    case kKzHighLevelEventKind:
        return TargetOfHighLevel(r);
    case activateEvt:
        return GetWindowProcess(WindowOfMessage(r.message));
    case updateEvt: {
        WindowRef window = WindowOfMessage(r.message);
        const int16_t owner = GetWindowProcess(window);
        // A window without an owner has no process to draw it, so its update is cleared here;
        // otherwise the system would report it again and again.
        if (!owner && IsValidWindowPtr(window)) {
            BeginUpdate(window);
            EndUpdate(window);
        }
        return owner;
    }
    default:
        return GetWindowProcess(GetFrontWindowExceptToolBar());
    }
}

void ForwardEventToTargetProcess(VKzEvent* event) {
    if (!event) return;
    const uint16_t kind = event->GetEventRecord().what;
    if (kind != mouseDown && kind != mouseUp && kind != kMouseDownLikeKind && kind != keyDown &&
        kind != autoKey)
        return;
    // What the event-call process hands on goes where it would have gone without it; its key
    // was typed once already, when it first came.
    const int16_t eventCall = EventGlobals().eventCallProcess;
    const bool handedOn = eventCall != 0 && GetCurrentProcessSlot() == eventCall;
    unsigned char typed[kTypedKeyBufferLength + 1];
    std::memcpy(typed, EventGlobals().typedKeys, sizeof typed);
    // With the number left in place, the routing would return the event-call process again and the
    // event would never get past it.
    if (handedOn) EventGlobals().eventCallProcess = 0;
    const int16_t target = GetEventTargetProcess(event);
    if (handedOn) {
        // With the number at 0 the cancel branch of TargetOfKey cannot be reached, so this does
        // not undo a cancel made by the routing above.
        EventGlobals().eventCallProcess = eventCall;
        std::memcpy(EventGlobals().typedKeys, typed, sizeof typed);
    }
    if (target && target != EventGlobals().eventCallProcess)
        PostMessageNodeToProcess(event, target);
}

// Queues the event without running the slot, unlike ReceiveAndDispatchEvents. The caller keeps its
// own reference and has to release it.
void PostMessageNodeToProcess(VKzEvent* event, int16_t slot) {
    SchedulerSlot* s = GetSchedulerSlot(slot);
    if (!event || !s || !s->alive || !s->eventQueue) return;
    s->eventIdleMark = 0;
    s->lastEventTick = TickCount();
    Enqueue(s, event);
}

void PostMessageToProcess(const EventRecord& record, int16_t slot) {
    SchedulerSlot* s = GetSchedulerSlot(slot);
    if (!s || !s->alive) return;
    VKzEvent* e = new VKzEvent(record);
    if (!e) return;
    PostMessageNodeToProcess(e, slot);
    e->Release();
}

void PostCommandToProcess(int16_t slot, OSType command, int16_t value) {
    EventRecord r{};
    r.what = kCommandMessageKind;
    r.message = command;
    r.when = TickCount();
    // The value travels in the unsigned modifiers field, so -1 arrives as 0xFFFF.
    r.modifiers = static_cast<EventModifiers>(value);
    PostMessageToProcess(r, slot == 0 ? GetDefaultProcess(false) : slot);
}

// Finds the slot's next event for the mask, queued or made from a pending update. With take it
// leaves the queue; without, it stays and is retained. Either way the caller must release the
// result.
VKzEvent* FindProcessEvent(int16_t slot, uint16_t mask, bool take) {
    for (;;) {
        SchedulerSlot* s = GetSchedulerSlot(slot);
        if (!s || !s->alive || !s->eventQueue) return nullptr;
        VKzEventIterator it(s->eventQueue, mask);
        VKzEvent* found = it.GetCurrent();
        VKzEvent* result = nullptr;
        // A pending update goes ahead of mouse and key input unless the last event taken was an
        // update, so neither starves the other: two queued keys and two windows to update come out
        // as update, key, update, key.
        if (found && IsMouseOrKey(found->GetEventRecord().what) && MaskAcceptsUpdates(mask) &&
            !s->lastWasUpdate)
            result = VKzUpdateEvent::Make(slot);
        if (!result && found) {
            if (take) {
                result = it.Remove();
                const EventRecord& r = result->GetEventRecord();
                if (ConcernsWindow(r.what) && !IsValidWindowPtr(WindowOfMessage(r.message))) {
                    result->Release(); // its window is gone
                    // Starts over with a fresh lookup, so the caller gets the next usable event
                    // instead of one for a closed window.
                    continue;
                }
            } else {
                found->Retain();
                result = found;
            }
        }
        // Ahead of other queued kinds updates have no priority; they come when nothing in the
        // queue matches.
        if (!result && MaskAcceptsUpdates(mask)) result = VKzUpdateEvent::Make(slot);
        // Looking without taking must not disturb the alternation of updates and input.
        if (take) {
            s = GetSchedulerSlot(slot);
            if (s) s->lastWasUpdate = result && result->GetEventRecord().what == updateEvt ? 1 : 0;
        }
        return result;
    }
}

bool BlockUntilProcessEvent(uint16_t mask, EventRecord* out) {
    const int16_t running = GetCurrentProcessSlot();
    SchedulerSlot* s = GetSchedulerSlot(running);
    // Outside a scheduler slot there is nothing to switch away from, so the system is asked
    // directly, without sleeping.
    if (running == 0 || !s) {
        EventRecord r{};
        const bool got = WaitNextEvent(mask, &r, 0, nullptr);
        if (out) *out = r;
        return got && r.what != nullEvent;
    }
    // The event of the previous wait ends here, so a pointer from GetCurrentProcessEvent must not
    // be kept across a wait.
    VKzEvent::Release(s->currentEvent);
    s->currentEvent = nullptr;
    // The flag and the mask must be set before the switch, since nothing below runs until the slot
    // is resumed.
    s->waitingForEvent = 1;
    s->eventMask = mask;
    SwitchToScheduler();
    // Other processes ran in between, so the slot is looked up again. A null currentEvent means
    // that the wait ended without an event, and a null record is returned.
    s = GetSchedulerSlot(running);
    EventRecord r{};
    if (s && s->currentEvent) r = s->currentEvent->GetEventRecord();
    if (out) *out = r;
    return r.what != nullEvent;
}

bool WaitProcessEventNested(uint16_t mask, EventRecord* out) {
    // Counts the waits under way, so they may nest; the count must drop again on the way out.
    ++Scheduler().nestedEventWaits;
    const bool got =
        BlockUntilProcessEvent(mask == kNestedWaitEveryEvent ? kKzEveryEventMask : mask, out);
    --Scheduler().nestedEventWaits;
    return got;
}

// With nonzero ticks a matching queued event is taken at once, and otherwise the process sleeps up
// to its delay. Zero is not a poll: it blocks through the nested wait without setting a delay.
int16_t WaitProcessEvent(uint16_t mask, EventRecord* out, int32_t ticks) {
    const int16_t running = GetCurrentProcessSlot();
    EventRecord r{};
    bool got = false;
    if (ticks != 0) {
        YieldIfSliceUsed();
        if (VKzEvent* e = FindProcessEvent(running, mask, true)) {
            // Needs no null test, since FindProcessEvent returns an event only for a live slot.
            // currentEvent then takes over the reference.
            SchedulerSlot* s = GetSchedulerSlot(running);
            VKzEvent::Release(s->currentEvent);
            s->currentEvent = e;
            r = e->GetEventRecord();
            got = true;
        } else {
            SetProcessDelay(running, static_cast<uint32_t>(ticks));
            got = BlockUntilProcessEvent(mask, &r);
        }
    } else {
        got = WaitProcessEventNested(mask, &r);
    }
    // An event that deals with itself in Dispatch, such as an update, is hidden from the caller,
    // who sees a null event. The event-call process is left out and gets its events undispatched.
    if (got && running != 0 && running != EventGlobals().eventCallProcess) {
        SchedulerSlot* s = GetSchedulerSlot(running);
        if (s && s->currentEvent && s->currentEvent->Dispatch(running)) got = false;
    }
    if (!got) {
        // Clears the mark so that ReceiveAndDispatchEvents may run this slot for a new event.
        if (SchedulerSlot* s = GetSchedulerSlot(running)) s->inUpdateHandler = 0;
        r = EventRecord{};
    }
    if (out) *out = r;
    return got ? 257 : 0;
}

bool ProcessEventAvail(uint16_t mask, EventRecord* out) {
    if (VKzEvent* e = FindProcessEvent(GetCurrentProcessSlot(), mask, false)) {
        if (out) *out = e->GetEventRecord();
        e->Release();
        return true;
    }
    YieldIfSliceUsed();
    EventRecord r{};
    const bool got = EventAvail(mask, &r);
    if (out) *out = r;
    return got;
}

// The pointer is borrowed: the slot holds the reference and drops it at its next wait.
VKzEvent* GetCurrentProcessEvent() {
    SchedulerSlot* s = GetSchedulerSlot(GetCurrentProcessSlot());
    return s && s->alive ? s->currentEvent : nullptr;
}

void FlushProcessInputEvents() {
    if (VKzEventQueue* queue = RunningQueue()) {
        VKzEvent* previous = nullptr;
        VKzEvent* e = queue->GetHead();
        while (e) {
            // Read before the removal, which may free the event. previous moves on only past
            // events that stay, so it remains the true predecessor.
            VKzEvent* next = e->GetNext();
            if (IsInputKind(e->GetEventRecord().what))
                RemoveQueued(queue, e, previous);
            else
                previous = e;
            e = next;
        }
    }
    // The system's own queue is emptied of mouse and key events too, or they would arrive after
    // the flush.
    FlushEvents(kMouseAndKeyMask, 0);
}

void SetEventCallProcess(int16_t slot) {
    EventGlobals().eventCallProcess = slot;
}

int16_t GetEventCallProcess() {
    return EventGlobals().eventCallProcess;
}

// Worked out on first use or on request; it can still be 0 afterwards when slot 1 is the only
// candidate and is not alive.
int16_t GetDefaultProcess(bool recompute) {
    if (recompute || EventGlobals().defaultProcess == 0) UpdateDefaultProcess();
    return EventGlobals().defaultProcess;
}

void UpdateDefaultProcess() {
    // Installing and refreshing the menu bar may lead back here; the guard turns such a nested
    // call into nothing.
    if (gLayer.updatingDefault) return;
    gLayer.updatingDefault = true;
    WindowRef front = nullptr;
    for (WindowRef w = FrontWindow(); w; w = GetNextWindow(w)) {
        if (!IsWindowVisible(w)) continue;
        const int32_t type = GetWindowTypeCode(w);
        // The frontmost visible window of one of these types decides; windows of other types are
        // passed over.
        if (type == 1 || type == 4 || type == 5 || type == 6) {
            front = w;
            break;
        }
    }
    int16_t owner = front ? GetWindowProcess(front) : 0;
    if (owner == 0) owner = 1;
    const taskuser* record = GetSlotProcessRecord(owner);
    // A candidate that is not alive or whose record is free is ignored and the old default stays.
    // Without a change the menu bar is not rebuilt and slot 1 gets no message.
    if (owner != EventGlobals().defaultProcess && SlotAlive(owner) && record && !record->free) {
        EventGlobals().defaultProcess = owner;
        if (VKzMenuBar* bar = GetProcessMenuBar(owner)) bar->Install();
        RefreshMenuBar();
        PostCommandToProcess(1, kChangeTableCommand, 0);
    }
    gLayer.updatingDefault = false;
}

bool IsRunningProcessInFront() {
    const int16_t running = GetCurrentProcessSlot();
    // Code outside a slot counts as being in front, and so does slot 1 while no default process is
    // known.
    if (running == EventGlobals().defaultProcess || running == 0 ||
        (running == 1 && EventGlobals().defaultProcess == 0))
        return true;
    return GetWindowProcess(GetActiveWindow()) == running;
}

bool HandleProcessCommand(EventRecord*) {
    return false;
}

// Only posts the command, so the quit happens when the default process takes it from its queue,
// not inside the event routing.
OSErr HandleQuitEvent() {
    PostCommandToProcess(0, kQuitCommand, 0);
    return noErr;
}

void AppleEventProcessMain() {
    // The fiber is already running when it asks for its record, so it registers itself and clears
    // startPending on its own.
    const int16_t number =
        CreateProcess(kProcessEntryRunningFiber, 1, GetProcessStackSize(kAppleEventStackId),
                      kAppleEventProcessName, 0, kProcessKindDefault);
    if (number > 0) {
        if (taskuser* record = GetLiveProcessRecord(number)) record->startPending = 0;
        EventRecord event;
        // Serves a single wait and then ends; the next Apple event finds the slot dead and
        // TargetOfHighLevel starts another process.
        BlockUntilProcessEvent(kEveryEventButMouseDown, &event);
        CloseProcessRecord(number);
    }
    // Reached also when no record could be had, so the fiber does not linger.
    EndCurrentProcess();
}

// Forgets the process numbers without ending the processes they name.
void ResetProcessEvents() {
    gInterruptSignalPending = 0;
    gLayer = EventLayerState();
}

bool ProcessEventsAtStart() {
    const EventLayerGlobals& g = gLayer.globals;
    // typedKeys counts as empty by its length byte alone; old characters behind it do not matter.
    return g.eventCallProcess == 0 && g.appleEventProcess == 0 && g.defaultProcess == 0 &&
           !g.eventCallCancelled && g.pendingAppleEvent.what == 0 &&
           g.pendingAppleEvent.message == 0 && g.typedKeys[0] == 0 && !g.mainWindowMoved &&
           gInterruptSignalPending == 0 && !gLayer.busy && !gLayer.updatingDefault &&
           gLayer.reserveCheckTick == 0;
}
