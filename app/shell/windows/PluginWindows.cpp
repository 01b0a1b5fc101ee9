#include "shell/windows/PluginWindows.h"

#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>

#include <cstring>
#include <set>

#include "shell/globals/ShellServices.h"
#include "shell/processes/Scheduler.h"
#include "shell/windows/AppWindows.h"
#include "shell/windows/WindowTable.h"

EventRecord gPluginWindowEvent = {};

namespace {

// The plug-in windows' table: its entries (PluginWindowEntry records) and their count.
struct PluginWindowTable {
    Handle table = nullptr; // PluginWindowEntry records
    int16_t count = 0;
};
PluginWindowTable gPluginWindows;

PluginWindowEntry* Entries() {
    return gPluginWindows.table && *gPluginWindows.table
               ? reinterpret_cast<PluginWindowEntry*>(*gPluginWindows.table)
               : nullptr;
}

uint32_t TickDistance(uint32_t now, uint32_t start) {
    const int32_t d = static_cast<int32_t>(now - start);
    return d < 0 ? static_cast<uint32_t>(-static_cast<int64_t>(d)) : static_cast<uint32_t>(d);
}

void RemoveEntry(int16_t n) {
    PluginWindowEntry* e = Entries();
    if (!e || n < 1 || n > gPluginWindows.count) return;
    std::memmove(&e[n - 1], &e[n], (gPluginWindows.count - n) * sizeof(PluginWindowEntry));
    --gPluginWindows.count;
    SetHandleSize(gPluginWindows.table,
                  gPluginWindows.count * static_cast<Size>(sizeof(PluginWindowEntry)));
}

void SendSimpleEvent(int16_t n, uint16_t what, uint32_t message, int16_t mode) {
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
    for (int16_t n = 1; n <= gPluginWindows.count; ++n)
        if (window && Entries()[n - 1].window == window) return n;
    return 0;
}

bool IsPluginWindow(WindowRef window) {
    return FindPluginWindowIndex(window) != 0;
}

int16_t FindPluginWindowByData(uint32_t areaData) {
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
        if (MemError() != noErr) return 0;
    }
    PluginWindowEntry& e = Entries()[gPluginWindows.count++];
    std::memset(&e, 0, sizeof e);
    e.window = window;
    e.areaRecord = areaRecord;
    e.state = kPluginWindowOpen;
    return gPluginWindows.count;
}

void SendEventToPluginWindow(int16_t n, int16_t mode) {
    PluginWindowEntry* e = GetPluginWindowEntry(n);
    if (!e || GetWindowProcess(e->window) != GetCurrentProcessSlot()) return;
    const WindowRef window = e->window;
    ShellPluginHost().CallPluginAreaEvent(e->areaRecord, &gPluginWindowEvent, mode);
    (void)window; // the plug-in may have changed the table: the entry is found again by window
}

bool ClosePluginWindow(WindowRef window, bool quitting) {
    int16_t n = FindPluginWindowIndex(window);
    if (!n) return false;
    SendSimpleEvent(n, kPluginEventDeactivated, 0, kPluginCallEvent);
    n = FindPluginWindowIndex(window);
    if (!n) return false;
    GetPluginWindowEntry(n)->state = kPluginWindowClosing;
    SendSimpleEvent(n, kPluginEventDeinit, quitting ? kPluginDeinitQuitting : 0, kPluginCallDeinit);
    n = FindPluginWindowIndex(window);
    if (!n) return false;
    if (gPluginWindowEvent.message == kPluginAnswerCloseRefused) {
        SendSimpleEvent(n, kPluginEventActivated, 0, kPluginCallEvent);
        return false;
    }
    PluginWindowEntry* e = GetPluginWindowEntry(n);
    Handle area = e->areaRecord;
    VObject* object = e->object;
    RemoveEntry(n);
    if (area) DisposeHandle(area);
    delete object;
    HideAndDisposeWindow(window);
    return true;
}

bool RouteEventToPluginWindows(EventRecord*) {
    return false;
}

void ServicePluginWindows() {
    const int16_t running = GetCurrentProcessSlot();
    for (int16_t n = gPluginWindows.count; n >= 1; --n) {
        PluginWindowEntry* e = GetPluginWindowEntry(n);
        if (!e || GetWindowProcess(e->window) != running) continue;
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
        if (running != 0 && GetWindowProcess(e->window) == running)
            ClosePluginWindow(e->window, true);
        else if (e->state == kPluginWindowOpen)
            e->state = kPluginWindowCloseRequested;
    }
    // A window seen closing restarts the span, once per window, so that a plug-in that keeps
    // refusing cannot hold the quit for ever.
    std::set<WindowRef> seenClosing;
    uint32_t start = TickCount();
    while (gPluginWindows.count > 0 && TickDistance(TickCount(), start) <= kPluginWindowQuitWait) {
        YieldNow();
        for (int16_t n = 1; n <= gPluginWindows.count; ++n) {
            const PluginWindowEntry* e = GetPluginWindowEntry(n);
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
    n = FindPluginWindowIndex(window);
    if (n) SendSimpleEvent(n, kPluginEventResized, 0, kPluginCallEvent);
}

} // namespace

bool GrowPluginWindow(WindowRef window, const EventRecord& event) {
    Rect minimum{};
    if (!QueryPluginWindowSize(FindPluginWindowIndex(window), &minimum)) return false;
    // The grow follows the window under the click, which is this one.
    const bool changed = GrowWindowWithMinimum(event, minimum);
    SendSizeChanged(window);
    return changed;
}

bool ZoomPluginWindow(WindowRef window, const EventRecord& event, int16_t part) {
    if (!QueryPluginWindowSize(FindPluginWindowIndex(window), nullptr)) return false;
    if (!TrackBox(window, event.where, part)) return false;
    ZoomAppWindow(window, part, 0, 0);
    SendSizeChanged(window);
    return true;
}

void PluginWindowResizeHandler(const EventRecord* event, WindowRef window) {
    if (!FindPluginWindowIndex(window)) return;
    if (event)
        GrowPluginWindow(window, *event);
    else
        SendSizeChanged(window);
}

void DisposePluginWindowTable() {
    if (gPluginWindows.table) DisposeHandle(gPluginWindows.table);
    gPluginWindows.table = nullptr;
    gPluginWindows.count = 0;
    gPluginWindowEvent = EventRecord{};
}
