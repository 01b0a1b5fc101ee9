/*
 * Runs windows whose contents belong to external plug-in routines, with one record per window in a
 * resizable table addressed by numbers from 1, where 0 means none. Opening makes the window, its
 * area record and its entry and then sends the init; closing sends a deinit, which the plug-in may
 * refuse. Events go out through the shared gPluginWindowEvent, which also brings the answer back,
 * so an answer must be read before the next send. A plug-in may open or close windows during a
 * call, so code that still needs an entry afterwards finds it again by its window.
 */
#include "shell/windows/PluginWindows.h"

#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDPorts.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "shell/globals/ShellServices.h"
#include "shell/processes/Scheduler.h"
#include "shell/windows/AppWindows.h"
#include "shell/windows/FormRecords.h"
#include "shell/windows/ProcessMenuBar.h"
#include "shell/windows/WindowDisposal.h"
#include "shell/windows/WindowTable.h"

EventRecord gPluginWindowEvent = {};

namespace {

// The plug-in windows' table: its entries (PluginWindowEntry records) and their count.
struct PluginWindowTable {
    Handle table = nullptr; // PluginWindowEntry records
    int16_t count = 0;
};
PluginWindowTable gPluginWindows;

// The result points into a relocatable block. Resizing the table, or a call that moves memory, can
// make it stale, so it is fetched again instead of being kept across such calls.
PluginWindowEntry* Entries() {
    return gPluginWindows.table && *gPluginWindows.table
               ? reinterpret_cast<PluginWindowEntry*>(*gPluginWindows.table)
               : nullptr;
}

uint32_t TickDistance(uint32_t now, uint32_t start) {
    // The subtraction wraps with the tick counter: from 0xFFFFFFFB to 5 is 10 ticks. A start
    // slightly ahead of now gives a small distance too, 3 for 100 and 103. The negation is done in
    // 64 bits because the lowest 32-bit value has no positive counterpart.
    const int32_t d = static_cast<int32_t>(now - start);
    return d < 0 ? static_cast<uint32_t>(-static_cast<int64_t>(d)) : static_cast<uint32_t>(d);
}

void RemoveEntry(int16_t n) {
    PluginWindowEntry* e = Entries();
    if (!e || n < 1 || n > gPluginWindows.count) return;
    // Removing number 2 of 5 moves entries 3 to 5 down one place, so the numbers of all later
    // windows change. The removed entry's window, area record and object are not touched; a caller
    // that must free them copies them out first.
    std::memmove(&e[n - 1], &e[n], (gPluginWindows.count - n) * sizeof(PluginWindowEntry));
    --gPluginWindows.count;
    SetHandleSize(gPluginWindows.table,
                  gPluginWindows.count * static_cast<Size>(sizeof(PluginWindowEntry)));
}

// The area fields of an entry's area record, when it is one (a live handle of an active object
// record); null otherwise.
ActiveObjectRecord* AreaRecordFields(Handle areaRecord) {
    // The size is checked before the type field is read, so a handle too small to be such a record
    // is refused without reading past its end.
    if (!areaRecord || GetHandleSize(areaRecord) < Size(kActiveObjectRecordFixedSize) ||
        !*areaRecord)
        return nullptr;
    auto* fields = reinterpret_cast<ActiveObjectRecord*>(*areaRecord);
    return fields->common.type == kActiveObjectRecordType ? fields : nullptr;
}

// The current port and its clip, put back on the way out.
class PortScope {
public:
    PortScope() {
        GetPort(&fPort);
        fClip = NewRgn();
        if (fClip) GetClip(fClip);
    }
    ~PortScope() {
        // The saved port may have been a window that was closed while the scope was open. In that
        // case neither port nor clip is set, but the region is still freed.
        const bool live = fPort && IsValidPort(reinterpret_cast<CGrafPtr>(fPort));
        if (live) SetPort(fPort);
        if (fClip) {
            // This has to follow SetPort, since SetClip acts on the current port.
            if (live) SetClip(fClip);
            DisposeRgn(fClip);
        }
    }
    PortScope(const PortScope&) = delete;
    PortScope& operator=(const PortScope&) = delete;

private:
    GrafPtr fPort = nullptr;
    RgnHandle fClip = nullptr;
};

void SendSimpleEvent(int16_t n, uint16_t what, uint32_t message, int16_t mode) {
    // Clearing the whole record keeps an earlier event's answer from being read as this one's, as
    // QueryPluginWindowSize would do with a leftover modifiers value.
    gPluginWindowEvent = EventRecord{};
    gPluginWindowEvent.what = what;
    gPluginWindowEvent.message = message;
    SendEventToPluginWindow(n, mode);
}

} // namespace

int16_t CountPluginWindows() {
    return gPluginWindows.count;
}

PluginWindowEntry* GetPluginWindowEntry(int16_t n) {
    PluginWindowEntry* e = Entries();
    return e && n >= 1 && n <= gPluginWindows.count ? &e[n - 1] : nullptr;
}

int16_t FindPluginWindowIndex(WindowRef window) {
    // A null window matches nothing and gives 0, which callers such as HandlePluginWindowEvent's
    // helpers rely on when no window was found.
    for (int16_t n = 1; n <= gPluginWindows.count; ++n)
        if (window && Entries()[n - 1].window == window) return n;
    return 0;
}

bool IsPluginWindow(WindowRef window) {
    return FindPluginWindowIndex(window) != 0;
}

int16_t FindPluginWindowByData(uint32_t areaData) {
    // An entry has area data 0 until its init sets it, so a search for 0 can find a window that is
    // still being opened.
    for (int16_t n = 1; n <= gPluginWindows.count; ++n)
        if (Entries()[n - 1].areaData == areaData) return n;
    return 0;
}

int16_t AddPluginWindowEntry(WindowRef window, Handle areaRecord) {
    if (!window || gPluginWindows.count == INT16_MAX) return 0;
    const Size size = (gPluginWindows.count + 1) * static_cast<Size>(sizeof(PluginWindowEntry));
    if (!gPluginWindows.table) {
        gPluginWindows.table = NewHandle(size);
        if (!gPluginWindows.table) return 0;
    } else {
        SetHandleSize(gPluginWindows.table, size);
        // When the table cannot grow, the count stays as it was and the existing entries remain
        // valid.
        if (MemError() != noErr) return 0;
    }
    // The entry is taken after the resize, which may have moved the block. With a count of 2 the
    // new entry is at index 2, the count becomes 3, and 3 is the number returned.
    PluginWindowEntry& e = Entries()[gPluginWindows.count++];
    std::memset(&e, 0, sizeof e);
    e.window = window;
    e.areaRecord = areaRecord;
    e.state = kPluginWindowOpen;
    return gPluginWindows.count;
}

void SendEventToPluginWindow(int16_t n, int16_t mode) {
    PluginWindowEntry* e = GetPluginWindowEntry(n);
    // A plug-in is called only while its window's own process is running. Otherwise nothing is
    // sent, and gPluginWindowEvent stays as the sender filled it.
    if (!e || GetWindowProcess(e->window) != GetCurrentProcessSlot()) return;
    const WindowRef window = e->window;
    ActiveObjectRecord* area = AreaRecordFields(e->areaRecord);
    if (area) {
        // The entry's area data and its selected and active flags are lent to the area record for
        // the call and copied back afterwards, so changes made to them there last until the next
        // event.
        area->reservedLong0 = static_cast<int32_t>(e->areaData);
        area->reservedByte = e->selected;
        area->reservedWord2 = e->active;
    }
    PortScope port;
    Rect bounds{0, 0, 0, 0};
    GetWindowPortBounds(window, &bounds);
    // For an update the port is left as UpdatePluginWindow prepared it, so that drawing set up to
    // go offscreen is not sent straight to the window.
    if (gPluginWindowEvent.what != kPluginEventUpdate) SetPort(GetWindowPort(window));
    ClipRect(&bounds);
    if (area) area->common.bounds = bounds;
    const Handle record = e->areaRecord;
    ShellPluginHost().CallPluginAreaEvent(record, &gPluginWindowEvent, mode);
    // The plug-in may have opened or closed windows meanwhile: the entry is found again.
    e = GetPluginWindowEntry(FindPluginWindowIndex(window));
    // An entry with the same window address but another area record belongs to a window opened
    // during the call, and must not receive the values of this one.
    area = e && e->areaRecord == record ? AreaRecordFields(record) : nullptr;
    if (!area) return;
    e->selected = area->reservedByte;
    e->active = static_cast<uint8_t>(area->reservedWord2);
    e->areaData = static_cast<uint32_t>(area->reservedLong0);
}

bool ClosePluginWindow(WindowRef window, bool quitting) {
    int16_t n = FindPluginWindowIndex(window);
    if (!n) return false;
    PortScope port;
    SendSimpleEvent(n, kPluginEventDeactivated, 0, kPluginCallEvent);
    n = FindPluginWindowIndex(window);
    if (!n) return false;
    // Marked before the deinit goes out, because ClosePluginWindowsForQuit, waiting in another
    // process, extends its wait when it sees a window closing.
    GetPluginWindowEntry(n)->state = kPluginWindowClosing;
    SendSimpleEvent(n, kPluginEventDeinit, quitting ? kPluginDeinitQuitting : 0, kPluginCallDeinit);
    n = FindPluginWindowIndex(window);
    if (!n) return false;
    if (gPluginWindowEvent.message == kPluginAnswerCloseRefused) {
        // Refused: the window is open again, so that neither the idle service nor the quit's
        // wait takes it for one that is closing.
        GetPluginWindowEntry(n)->state = kPluginWindowOpen;
        SendSimpleEvent(n, kPluginEventActivated, 0, kPluginCallEvent);
        RefreshMenuBar();
        return false;
    }
    PluginWindowEntry* e = GetPluginWindowEntry(n);
    // Copied out before the removal, which moves the next entry into the place e points to. The
    // entry also goes before the things it names are freed, so no lookup can find a window that is
    // half taken down.
    Handle area = e->areaRecord;
    VObject* object = e->object;
    RemoveEntry(n);
    if (area) DisposeHandle(area);
    delete object;
    HideAndDisposeWindow(window);
    RefreshMenuBar();
    return true;
}

void ServicePluginWindows() {
    const int16_t running = GetCurrentProcessSlot();
    // Counting down keeps the walk right when a window closes: closing number 3 of 5 moves 4 and 5
    // to 3 and 4, and both have been served already. The null check covers a plug-in that closes
    // several at once.
    for (int16_t n = gPluginWindows.count; n >= 1; --n) {
        PluginWindowEntry* e = GetPluginWindowEntry(n);
        if (!e || GetWindowProcess(e->window) != running) continue;
        // The request was left by ClosePluginWindowsForQuit running in another process. It is
        // carried out here because the deinit reaches the plug-in only in the window's own
        // process.
        if (e->state == kPluginWindowCloseRequested) {
            ClosePluginWindow(e->window, true);
        } else {
            SendSimpleEvent(n, nullEvent, 0, kPluginCallEvent);
        }
    }
}

void ClosePluginWindowsForQuit() {
    const int16_t running = GetCurrentProcessSlot();
    for (int16_t n = gPluginWindows.count; n >= 1; --n) {
        PluginWindowEntry* e = GetPluginWindowEntry(n);
        if (!e) continue;
        // Windows of the running process are closed at once; the others are only marked, and
        // ServicePluginWindows closes them when their process gets its turn. A window already
        // closing keeps its state.
        if (running != 0 && GetWindowProcess(e->window) == running)
            ClosePluginWindow(e->window, true);
        else if (e->state == kPluginWindowOpen)
            e->state = kPluginWindowCloseRequested;
    }
    // A window seen closing restarts the span, once per window, and the whole wait is bounded
    // at one span per window, so that a plug-in that keeps refusing cannot hold the quit for
    // ever.
    const uint32_t bound = std::max<uint32_t>(1, static_cast<uint32_t>(gPluginWindows.count)) *
                           (kPluginWindowQuitWait + 1);
    std::set<WindowRef> seenClosing;
    const uint32_t begin = TickCount();
    // start moves forward when a window is first seen closing, while begin stays fixed. With two
    // windows the loop ends after at most about 2 * (kPluginWindowQuitWait + 1) ticks, however
    // often start has moved.
    uint32_t start = begin;
    while (gPluginWindows.count > 0 && TickDistance(TickCount(), start) <= kPluginWindowQuitWait &&
           TickDistance(TickCount(), begin) < bound) {
        // The yield lets the other processes run and close their windows. The table may have
        // changed on return, so the count and the entries are read again.
        YieldNow();
        for (int16_t n = 1; n <= gPluginWindows.count; ++n) {
            const PluginWindowEntry* e = GetPluginWindowEntry(n);
            // insert reports true only for a window not yet in the set, so each one can restart
            // the span once.
            if (e->state == kPluginWindowClosing && seenClosing.insert(e->window).second)
                start = TickCount();
        }
    }
}

bool QueryPluginWindowSize(int16_t n, Rect* minimum) {
    if (!GetPluginWindowEntry(n)) return false;
    SendSimpleEvent(n, kPluginEventSizeQuery, 0, kPluginCallEvent);
    const EventRecord& answer = gPluginWindowEvent;
    int16_t width = kPluginDefaultMinWidth, height = kPluginDefaultMinHeight;
    // Without this mark in modifiers the plug-in has not answered, and the default minimum holds.
    // The refusal is tested first because it uses the same message field as the size; a message of
    // 0x00C80140 means height 200 and width 320.
    if (answer.modifiers == kPluginAnswerSize) {
        if (answer.message == kPluginRefuseResize) return false;
        width = static_cast<int16_t>(answer.message & 0xFFFF);
        height = static_cast<int16_t>(answer.message >> 16);
    }
    if (minimum) *minimum = Rect{0, 0, height, width};
    return true;
}

namespace {

void SendSizeChanged(WindowRef window) {
    int16_t n = FindPluginWindowIndex(window);
    if (n) SendSimpleEvent(n, kPluginEventResizing, 0, kPluginCallEvent);
    // The plug-in may close the window while handling the first event, so the second goes out only
    // if the window is still found.
    n = FindPluginWindowIndex(window);
    if (n) SendSimpleEvent(n, kPluginEventResized, 0, kPluginCallEvent);
}

} // namespace

bool GrowPluginWindow(WindowRef window, const EventRecord& event) {
    Rect minimum{};
    // A window that is not in the table has number 0, for which the query fails, so no separate
    // check is needed.
    if (!QueryPluginWindowSize(FindPluginWindowIndex(window), &minimum)) return false;
    // The grow follows the window under the click, which is this one.
    const bool changed = GrowWindowWithMinimum(event, minimum);
    // The pair is sent even when the drag left the size unchanged; only the result tells the two
    // cases apart.
    SendSizeChanged(window);
    return changed;
}

bool ZoomPluginWindow(WindowRef window, const EventRecord& event, int16_t part) {
    // No minimum is asked for, since zooming needs to know only whether the plug-in refuses to be
    // resized.
    if (!QueryPluginWindowSize(FindPluginWindowIndex(window), nullptr)) return false;
    if (!TrackBox(window, event.where, part)) return false;
    ZoomAppWindow(window, part, 0, 0);
    SendSizeChanged(window);
    return true;
}

void PluginWindowResizeHandler(const EventRecord* event, WindowRef window) {
    if (!FindPluginWindowIndex(window)) return;
    // With an event the user's drag is still to be tracked. Without one the size has already
    // changed, and the plug-in is only told of it.
    if (event)
        GrowPluginWindow(window, *event);
    else
        SendSizeChanged(window);
}

// ---- Opening ----

namespace {

// The area record of an external window: an active object record whose routine is given by
// number, so that the area call serves it without a form or a variable of its name.
Handle NewWindowAreaRecord(ConstStr255Param routineName, int16_t routine) {
    // The limit is 254 because the marker byte is counted as well: length + 1 must fit in the
    // string's length byte. A name of 4 letters is stored as the length 5, the marker, and then
    // the letters.
    const uint8_t length = std::min<uint8_t>(routineName[0], 254);
    Handle record = NewHandleClear(kActiveObjectRecordFixedSize + 1 + length);
    if (!record) return nullptr;
    auto* fields = reinterpret_cast<ActiveObjectRecord*>(*record);
    fields->common.type = kActiveObjectRecordType;
    fields->frameTick = -1;
    fields->editableLong = -2;
    fields->reservedWord1 = routine;
    fields->displayFormat[0] = static_cast<uint8_t>(length + 1);
    fields->displayFormat[1] = kPluginAreaRoutineByNumber;
    std::memcpy(fields->displayFormat + 2, routineName + 1, length);
    return record;
}

// The entry's fields at the opening, its area data 0 and its state open.
void FillOpenedEntry(PluginWindowEntry& e, ConstStr255Param routineName, int16_t routine) {
    const uint8_t length = std::min<uint8_t>(routineName[0], sizeof e.routineName - 1);
    e.routineName[0] = length;
    std::memcpy(e.routineName + 1, routineName + 1, length);
    e.routineNumber = routine;
    // SendOpeningEvents takes area data that is still 0 after the init as a failed opening.
    e.areaData = 0;
    GetAvailableWindowPositioningBounds(GetMainDevice(), &e.bounds);
    e.state = kPluginWindowOpen;
}

// Takes an opening back without sending a deactivation or a deinit, unlike ClosePluginWindow.
void DropOpenedWindow(WindowRef window) {
    if (const int16_t n = FindPluginWindowIndex(window)) {
        const Handle area = GetPluginWindowEntry(n)->areaRecord;
        RemoveEntry(n);
        if (area) DisposeHandle(area);
    }
    HideAndDisposeWindow(window);
}

void ResizeHandlerOfWindow(WindowRef window, void*) {
    PluginWindowResizeHandler(nullptr, window);
}

// The init, which must leave the area data set, and the focus query, whose answer may ask for
// offscreen updates. False when the init left the area data at 0.
bool SendOpeningEvents(WindowRef window) {
    // Filled by hand because the init also needs when, where and modifiers, which SendSimpleEvent
    // leaves at 0.
    gPluginWindowEvent = EventRecord{};
    gPluginWindowEvent.what = kPluginEventInit;
    gPluginWindowEvent.when = 0xFFFFFFFF;
    gPluginWindowEvent.where = Point{0, 1};
    gPluginWindowEvent.modifiers = 1;
    SendEventToPluginWindow(FindPluginWindowIndex(window), kPluginCallInit);
    int16_t n = FindPluginWindowIndex(window);
    if (!n || GetPluginWindowEntry(n)->areaData == 0) return false;
    SendSimpleEvent(n, kPluginEventFocusQuery, 0, kPluginCallEvent);
    n = FindPluginWindowIndex(window);
    if (!n) return false;
    // The answer is in the second lowest byte of the message: 0x0300 would be read as 3.
    if (((gPluginWindowEvent.message >> 8) & 0xFF) == kPluginAnswerOffscreen)
        GetPluginWindowEntry(n)->offscreen = 1;
    return true;
}

} // namespace

WindowRef OpenPluginWindow(ConstStr255Param routineName, const Rect* rect, ConstStr255Param title,
                           int16_t typeCode, bool constrain) {
    if (!routineName || !rect) return nullptr;
    bool hidden = false;
    const int16_t routine = ShellPluginHost().ResolveWindowAreaRoutine(routineName, &hidden);
    // Checked before anything is made, so an unknown routine leaves nothing to undo.
    if (routine <= 0) return nullptr;
    ConstStr255Param shownTitle = title && title[0] ? title : kPluginWindowDefaultTitle;
    PortScope port;
    WindowRef window = CreateAppWindow(rect, constrain, shownTitle, !hidden, typeCode, 0, nullptr,
                                       kFirstWindowOfClass, true, 0);
    if (!window) return nullptr;
    Handle area = NewWindowAreaRecord(routineName, routine);
    // A failed area record gives 0 here as well, so both failures are undone in the one branch
    // below.
    const int16_t n = area ? AddPluginWindowEntry(window, area) : 0;
    if (!n) {
        if (area) DisposeHandle(area);
        HideAndDisposeWindow(window);
        return nullptr;
    }
    FillOpenedEntry(*GetPluginWindowEntry(n), routineName, routine);
    if (!SendOpeningEvents(window)) {
        DropOpenedWindow(window);
        return nullptr;
    }
    // Installed only after the plug-in has set its area data and the opening can no longer fail.
    SetWindowUpdateHandler(window, PluginWindowUpdateHandler, window, nullptr, nullptr);
    SetWindowResizeHandler(window, ResizeHandlerOfWindow, window, nullptr, nullptr);
    RefreshMenuBar();
    return window;
}

// ---- Updates and edit commands ----

void UpdatePluginWindow(WindowRef window) {
    const int16_t n = FindPluginWindowIndex(window);
    if (!n) return;
    PortScope port;
    SetPort(GetWindowPort(window));
    Rect bounds{0, 0, 0, 0};
    GetWindowPortBounds(window, &bounds);
    ClipRect(&bounds);
    BeginWindowUpdate(window);
    // Copied before the send, so that the begin and end of offscreen drawing stay paired even if
    // the plug-in closes the window and its entry disappears.
    const bool offscreen = GetPluginWindowEntry(n)->offscreen != 0;
    if (offscreen) ShellDrawing().BeginOffscreenDrawingInPort(&bounds);
    SendSimpleEvent(n, kPluginEventUpdate, 0, kPluginCallEvent);
    if (offscreen) ShellDrawing().EndOffscreenDrawing();
    // The plug-in may have closed the window during its update, and an update can be ended only on
    // a window that still exists.
    if (IsValidWindowPtr(window)) EndWindowUpdate(window);
}

void PluginWindowUpdateHandler(WindowRef window, void* data) {
    UpdatePluginWindow(data ? static_cast<WindowRef>(data) : window);
}

namespace {

constexpr int16_t kEditMenu = 262;
constexpr int16_t kDialogEditMenu = 1500;
// The ids from 0x2000 to 0x20FF, 256 menus, whose choices are passed to the plug-in whole, with
// the menu and item together in the message.
constexpr int16_t kFirstCommandMenu = 8192;
constexpr int16_t kLastCommandMenu = 8447;

// The edit event of an item of the edit menus, 0 for an item that has none.
uint16_t EditEventOfItem(int16_t item) {
    // Item 3 has no event and ends in the default, as do the items past 8; the caller then reports
    // the choice as not handled.
    switch (item) {
    case 1:
        return kPluginEventUndo;
    case 2:
        return kPluginEventRedo;
    case 4:
        return kPluginEventCut;
    case 5:
        return kPluginEventCopy;
    case 6:
        return kPluginEventPaste;
    case 7:
        return kPluginEventClear;
    case 8:
        return kPluginEventSelectAll;
    default:
        return 0;
    }
}

// The entry of the front window other than the tool bar when it is external, 0 otherwise.
int16_t FrontPluginWindow() {
    return FindPluginWindowIndex(GetFrontWindowExceptToolBar());
}

} // namespace

bool SendEditCommandToPluginWindow(int32_t menuChoice) {
    const int16_t n = FrontPluginWindow();
    if (!n) return false;
    // The choice holds the menu in its high word and the item in its low word: 0x01060005 is menu
    // 262, item 5, which is sent as a copy.
    const int16_t menu = static_cast<int16_t>(static_cast<uint32_t>(menuChoice) >> 16);
    const int16_t item = static_cast<int16_t>(menuChoice & 0xFFFF);
    PortScope port;
    if (menu == kEditMenu || menu == kDialogEditMenu) {
        const uint16_t what = EditEventOfItem(item);
        if (!what) return false;
        SendSimpleEvent(n, what, 0, kPluginCallEvent);
        return true;
    }
    if (menu >= kFirstCommandMenu && menu <= kLastCommandMenu) {
        SendSimpleEvent(n, kPluginEventMenuCommand, static_cast<uint32_t>(menuChoice),
                        kPluginCallEvent);
        return true;
    }
    return false;
}

// ---- Events ----

namespace {

// Update and activate events carry their window in the message. The result may be a window of
// another kind, so callers look it up in the table before using it.
WindowRef WindowOfMessage(uint32_t message) {
    return reinterpret_cast<WindowRef>(static_cast<uintptr_t>(message));
}

// The event as it came, or at the point local to the window, to entry n.
void SendEventAsItCame(int16_t n, const EventRecord& event, uint16_t what, bool local) {
    // Working on a copy keeps the caller's event free of both the local point and the plug-in's
    // answers.
    gPluginWindowEvent = event;
    gPluginWindowEvent.what = what;
    if (local) {
        const PluginWindowEntry* e = GetPluginWindowEntry(n);
        if (!e) return;
        // GlobalToLocal converts by the current port, so the window's port has to be set first.
        // The PortScope in HandlePluginWindowEvent puts the earlier port back.
        SetPort(GetWindowPort(e->window));
        GlobalToLocal(&gPluginWindowEvent.where);
    }
    SendEventToPluginWindow(n, kPluginCallEvent);
}

bool MouseDownInPluginWindow(const EventRecord& event) {
    WindowRef window = nullptr;
    const int16_t part = FindWindow(event.where, &window);
    const int16_t n = FindPluginWindowIndex(window);
    if (!n) return false;
    switch (part) {
    case inContent:
        SelectAppWindowLayered(window, true, false);
        // Bringing the window forward may change the table, so its number is looked up again
        // before the click is sent.
        if (const int16_t again = FindPluginWindowIndex(window))
            SendEventAsItCame(again, event, kPluginEventMouseDown, true);
        return true;
    case inDrag: {
        Rect limits{0, 0, 0, 0};
        GetAvailableWindowPositioningBounds(GetMainDevice(), &limits);
        DragWindow(window, event.where, &limits);
        return true;
    }
    case inGrow:
        GrowPluginWindow(window, event);
        return true;
    case inGoAway:
        // The window closes only if the button was released inside the box. The close is not part
        // of a quit, and the click counts as handled even if the plug-in refuses.
        if (TrackGoAway(window, event.where)) ClosePluginWindow(window, false);
        return true;
    case inZoomIn:
    case inZoomOut:
        ZoomPluginWindow(window, event, part);
        return true;
    default:
        return false;
    }
}

// Activating selects the area and then activates it, deactivating the reverse; each pair only
// when the entry's flag says it is not done yet.
bool ActivatePluginWindow(const EventRecord& event) {
    const WindowRef window = WindowOfMessage(event.message);
    const int16_t n = FindPluginWindowIndex(window);
    if (!n) return false;
    const bool activating = (event.modifiers & activeFlag) != 0;
    const bool selected = GetPluginWindowEntry(n)->selected != 0;
    // The flag is not set here: it comes back from the area record in SendEventToPluginWindow. If
    // it is unchanged after the select event, the next activation sends the pair again.
    if (activating && !selected) {
        SendSimpleEvent(n, kPluginEventSelect, 0, kPluginCallEvent);
        if (const int16_t again = FindPluginWindowIndex(window))
            SendSimpleEvent(again, kPluginEventActivated, 0, kPluginCallEvent);
    } else if (!activating && selected) {
        SendSimpleEvent(n, kPluginEventDeselect, 0, kPluginCallEvent);
        if (const int16_t again = FindPluginWindowIndex(window))
            SendSimpleEvent(again, kPluginEventDeactivated, 0, kPluginCallEvent);
    }
    return true;
}

// The front window other than the tool bar, when it is external and the running process's.
int16_t FrontPluginWindowOfProcess() {
    const int16_t n = FrontPluginWindow();
    const PluginWindowEntry* e = GetPluginWindowEntry(n);
    return e && GetWindowProcess(e->window) == GetCurrentProcessSlot() ? n : 0;
}

bool PointInContent(WindowRef window, Point where) {
    Rect content{0, 0, 0, 0};
    // The content bounds are in global coordinates, like the event's point, so the test must come
    // before SendEventAsItCame makes its local copy.
    GetWindowBounds(window, kWindowContentRgn, &content);
    return PtInRect(where, &content);
}

bool CursorOverPluginWindow(const EventRecord& event) {
    const int16_t n = FrontPluginWindowOfProcess();
    if (!n || !PointInContent(GetPluginWindowEntry(n)->window, event.where)) return false;
    SendEventAsItCame(n, event, kPluginEventCursor, true);
    return true;
}

// The wheel goes to the window under the pointer even when it is not in front, while
// CursorOverPluginWindow considers only the front window.
bool WheelOverPluginWindow(const EventRecord& event) {
    WindowRef window = nullptr;
    FindWindow(event.where, &window);
    const int16_t n = FindPluginWindowIndex(window);
    if (!n || !PointInContent(window, event.where)) return false;
    SendEventAsItCame(n, event, kPluginEventWheel, true);
    return true;
}

bool KeyToPluginWindow(const EventRecord& event) {
    const int16_t n = FindPluginWindowIndex(GetEventTargetWindow(event));
    if (!n) return false;
    SendEventAsItCame(n, event, event.what, false);
    // The plug-in can hand the key back through the message, and the false result then lets the
    // caller use it elsewhere.
    return gPluginWindowEvent.message != kPluginAnswerKeyNotTaken;
}

} // namespace

bool HandlePluginWindowEvent(EventRecord* event) {
    if (!event || gPluginWindows.count == 0) return false;
    // Covers the port changes of all the branches below, including those made by
    // SendEventAsItCame.
    PortScope port;
    switch (event->what) {
    case mouseDown:
        return MouseDownInPluginWindow(*event);
    case keyDown:
    case autoKey:
        return KeyToPluginWindow(*event);
    case keyUp:
        return false;
    case updateEvt: {
        const WindowRef window = WindowOfMessage(event->message);
        if (!IsPluginWindow(window)) return false;
        UpdatePluginWindow(window);
        return true;
    }
    case activateEvt:
        return ActivatePluginWindow(*event);
    case kPluginEventCursor:
        return CursorOverPluginWindow(*event);
    case kPluginEventWheel:
        return WheelOverPluginWindow(*event);
    // Stopped here because the default branch would forward it to the front plug-in window;
    // activation is sent by ActivatePluginWindow instead.
    case kPluginEventActivated:
        return false;
    default: {
        // Other events go to the front window only when it belongs to the running process, with
        // their point left in global coordinates.
        const int16_t n = FrontPluginWindowOfProcess();
        if (!n) return false;
        SendEventAsItCame(n, *event, event->what, false);
        return true;
    }
    }
}

void DisposePluginWindowTable() {
    // Only the table itself is freed. The windows, area records and objects its entries name are
    // released by ClosePluginWindow, so windows have to be closed before this call.
    if (gPluginWindows.table) DisposeHandle(gPluginWindows.table);
    gPluginWindows.table = nullptr;
    gPluginWindows.count = 0;
    gPluginWindowEvent = EventRecord{};
}
