/*
 * Records which scheduler slot owns each window, with its type, attached object and activation
 * state, in one growing array. Most calls find their entry through IndexOf, and some register an
 * unknown window on the way. Entries move when the array grows or one is removed, so a
 * WindowRecord pointer holds only until the next registration or removal.
 */
#include "shell/WindowTable.h"

#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>

#include <cstring>

#include "shell/Scheduler.h"

int16_t gUpdateInhibitCount = 0;
int32_t gUpdateNestingCount = 0;
WindowRef gModalFocusWindow = nullptr;
WindowRef gHiddenMainWindow = nullptr;

namespace {

WindowRecord* gEntries = nullptr;
int16_t gCount = 0;
int16_t gCapacity = 0;

constexpr int32_t kDocumentWindowType = 1;

bool Grow() {
    // The sum is made in 32 bits and refused above INT16_MAX, because counts and entry numbers are
    // 16-bit.
    const int32_t capacity = gCapacity + kWindowTableGrowth;
    if (capacity > INT16_MAX) return false;
    auto* grown = reinterpret_cast<WindowRecord*>(
        NewPtrClear(capacity * static_cast<Size>(sizeof(WindowRecord))));
    // The old array is given up only after the new one exists, so a failed growth leaves the table
    // as it was.
    if (!grown) return false;
    if (gEntries) {
        std::memcpy(grown, gEntries, gCount * sizeof(WindowRecord));
        DisposePtr(reinterpret_cast<Ptr>(gEntries));
    }
    gEntries = grown;
    gCapacity = static_cast<int16_t>(capacity);
    return true;
}

// Entry numbers start at 1, which leaves 0 for "not registered"; RemoveEntry ignores a 0.
int16_t IndexOf(WindowRef window) {
    for (int16_t i = 0; i < gCount; ++i)
        if (gEntries[i].window == window) return static_cast<int16_t>(i + 1);
    return 0;
}

void RemoveEntry(int16_t n) {
    if (n < 1 || n > gCount) return;
    // With five entries and n = 2, entries 3 to 5 move down to 2 to 4 and the vacated fifth is
    // cleared.
    std::memmove(&gEntries[n - 1], &gEntries[n], (gCount - n) * sizeof(WindowRecord));
    --gCount;
    std::memset(&gEntries[gCount], 0, sizeof(WindowRecord));
}

} // namespace

bool InitWindowTable() {
    DisposeWindowTable();
    return Grow();
}

void DisposeWindowTable() {
    if (gEntries) DisposePtr(reinterpret_cast<Ptr>(gEntries));
    gEntries = nullptr;
    gCount = 0;
    gCapacity = 0;
    gModalFocusWindow = nullptr;
}

int16_t GetWindowTableCount() {
    return gCount;
}

int16_t GetWindowTableCapacity() {
    return gCapacity;
}

WindowRecord* GetWindowTableEntry(int16_t n) {
    return n >= 1 && n <= gCount ? &gEntries[n - 1] : nullptr;
}

void RegisterWindow(WindowRef window, int16_t slot, int32_t kind, WindowRef parent, uint8_t flag) {
    if (!gEntries || !window) return;
    // A slot outside the scheduler's range is replaced by the running process.
    if (slot < 1 || slot > GetSchedulerSlotCount()) slot = GetCurrentProcessSlot();
    if (kind == 0) kind = kDocumentWindowType;
    // Registering a window again changes just its owner and type; the parent, the flag and
    // activatable keep their first values.
    if (const int16_t n = IndexOf(window)) {
        gEntries[n - 1].owner = slot;
        gEntries[n - 1].windowType = kind;
        return;
    }
    if (gCount == gCapacity && !Grow()) return;
    WindowRecord& e = gEntries[gCount++];
    std::memset(&e, 0, sizeof e);
    e.window = window;
    e.owner = slot;
    e.windowType = kind;
    e.sizeLimits[1] = INT16_MAX;
    e.sizeLimits[3] = INT16_MAX;
    e.flag2 = 1;
    e.registrationFlag = flag;
    e.activatable = (kind == 1 || kind == 3 || kind == 4 || kind == 6) ? 1 : 0;
    e.sheetParent = parent;
}

void UnregisterWindow(WindowRef window) {
    if (!window) return;
    // The focus is cleared even for a window that has no entry.
    if (gModalFocusWindow == window) gModalFocusWindow = nullptr;
    RemoveEntry(IndexOf(window));
}

int16_t FindWindowRecord(WindowRef window, WindowRecord** out, bool registerIt) {
    if (out) *out = nullptr;
    int16_t n = IndexOf(window);
    if (!n && registerIt && window) {
        RegisterWindow(window, GetCurrentProcessSlot(), 0, nullptr, 0);
        // Registration can fail for lack of a table or of memory, so the window is looked up
        // again; n is then still 0 and out stays null.
        n = IndexOf(window);
    }
    if (n && out) *out = &gEntries[n - 1];
    return n;
}

int16_t GetWindowProcess(WindowRef window) {
    if (!window || GetSchedulerSlotCount() == 0) return 0;
    const int16_t n = IndexOf(window);
    if (!n) return 0;
    const int16_t owner = gEntries[n - 1].owner;
    // A window whose owner has died counts as belonging to no process, though its entry remains.
    const SchedulerSlot* s = GetSchedulerSlot(owner);
    return s && s->alive ? owner : 0;
}

void SetWindowOwner(WindowRef window, int16_t slot) {
    WindowRecord* e = nullptr;
    if (FindWindowRecord(window, &e, false)) {
        e->owner = slot;
        return;
    }
    RegisterWindow(window, slot, 0, nullptr, 0);
}

void RemoveProcessWindows(int16_t slot) {
    ++gUpdateInhibitCount;
    // The walk goes from the end because RemoveEntry shifts only the later entries, so the numbers
    // still to be visited stay right.
    for (int16_t n = gCount; n >= 1; --n) {
        if (gEntries[n - 1].owner != slot) continue;
        WindowRef window = gEntries[n - 1].window;
        // The entry goes before the window does, so the table does not name a disposed window. The
        // hidden main window loses its entry but is kept.
        RemoveEntry(n);
        if (window != gHiddenMainWindow) HideAndDisposeWindow(window);
    }
    --gUpdateInhibitCount;
}

int32_t GetWindowTypeCode(WindowRef window) {
    const int16_t n = IndexOf(window);
    return n ? gEntries[n - 1].windowType : 0;
}

void* GetWindowAttachedObject(WindowRef window) {
    const int16_t n = IndexOf(window);
    return n ? gEntries[n - 1].attachedObject : nullptr;
}

void* SetWindowAttachedObject(void* object, WindowRef window) {
    WindowRecord* e = nullptr;
    // A null answer means either that nothing was attached before or that the window could not be
    // registered. A previous object is handed back, not released.
    if (!FindWindowRecord(window, &e, true)) return nullptr;
    void* previous = e->attachedObject;
    e->attachedObject = object;
    return previous;
}

void ShowAppWindow(WindowRef window) {
    WindowRecord* e = nullptr;
    if (!FindWindowRecord(window, &e, true) || !e) return;
    // The mark is cleared even when the owner is hidden and the window therefore is not shown now.
    e->hiddenByPaletteSwitch = 0;
    if (IsProcessHidden(e->owner)) return;
    ShowWindow(window);
}

void HideAppWindow(WindowRef window) {
    HideWindow(window);
}

void HideAndDisposeWindow(WindowRef window) {
    if (!IsValidWindowPtr(window)) return;
    if (IsWindowVisible(window)) HideAppWindow(window);
    DisposeWindow(window);
}

void SelectAppWindow(WindowRef window) {
    if (!IsValidWindowPtr(window)) return;
    SelectWindow(window);
    WindowRecord* e = nullptr;
    if (!FindWindowRecord(window, &e, true) || !e) return;
    // Windows of types 2 and 3 and those not activatable come to the front, but the active mark
    // stays where it was.
    if (e->windowType == 2 || e->windowType == 3 || !e->activatable) return;
    // Clearing every entry first keeps at most one window marked active.
    for (int16_t n = 0; n < gCount; ++n)
        gEntries[n].active = 0;
    e->active = 1;
}
