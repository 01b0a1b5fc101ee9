// The window table: for every window of the application, the process (scheduler slot) that
// owns it and how the application treats it. Made for 10 entries by InitScheduler, grown by 10
// when full, kept packed; entry numbers are 1-based. And the counts that hold update handlers
// back. Only the table and the counts exist yet; activation, layers and pending updates come
// with the rest of the window layer.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

typedef struct OpaqueWindowPtr* WindowRef;

using WindowUpdateHandler = void (*)(WindowRef window, void* data);
using WindowResizeHandler = void (*)(WindowRef window, void* data);

struct WindowRecord {
    WindowRef window;
    uint32_t spare;
    int16_t owner;      // scheduler slot
    int32_t windowType; // layer kind; 1, 4, 5 and 6 count as document windows
    int16_t sizeLimits[4];
    void* attachedObject; // the form context or object of the window
    int16_t kindIndex;
    uint8_t environmentWindow;
    uint8_t flag1;
    uint8_t flag2; // 1 at registration
    uint8_t registrationFlag;
    int32_t paletteGroup;
    int32_t savedPaletteGroup;
    OSType kindCode;
    int32_t updateHold;
    WindowUpdateHandler updateHandler;
    void* updateData;
    WindowResizeHandler resizeHandler;
    void* resizeData;
    int16_t updateNesting;
    uint8_t active;
    uint8_t activatable;
    uint8_t hiddenByPaletteSwitch;
    uint8_t flag3;
    WindowRef sheetParent;
};

constexpr int16_t kWindowTableGrowth = 10;

// While above 0, no update handler runs (raised around work that must not be interrupted).
extern int16_t gUpdateInhibitCount;
// Raised by every window update begun, lowered by every one ended.
extern int32_t gUpdateNestingCount;
// The one window that takes all input, or null.
extern WindowRef gModalFocusWindow;
// The application's hidden main window (never disposed with its owner's windows).
extern WindowRef gHiddenMainWindow;

// A new empty table of kWindowTableGrowth entries (the old one freed); false without memory.
bool InitWindowTable();
void DisposeWindowTable();
int16_t GetWindowTableCount();
int16_t GetWindowTableCapacity();
// Entry n (1-based), null outside the table. Good only until the table changes.
WindowRecord* GetWindowTableEntry(int16_t n);

// Nothing without a table or window. slot outside 1..slot count means the running slot; kind
// 0 means a document window. A registered window gets the new owner and type.
void RegisterWindow(WindowRef window, int16_t slot, int32_t kind, WindowRef parent, uint8_t flag);
void UnregisterWindow(WindowRef window);
// The entry number (0: none) and the entry; with registerIt an unregistered window is first
// registered for the running slot.
int16_t FindWindowRecord(WindowRef window, WindowRecord** out, bool registerIt);
// The owner slot; 0 for none, without a table, unregistered, or when that slot is not alive.
int16_t GetWindowProcess(WindowRef window);
void SetWindowOwner(WindowRef window, int16_t slot);
// Removes every entry that the slot owns; each window but the hidden main window is hidden and
// disposed of.
void RemoveProcessWindows(int16_t slot);
// Hides the window when it is visible, then disposes of it.
void HideAndDisposeWindow(WindowRef window);
int32_t GetWindowTypeCode(WindowRef window);

// Shows the window (registering it for the running slot when needed) unless its owner process
// is hidden; hides it.
void ShowAppWindow(WindowRef window);
void HideAppWindow(WindowRef window);
// Brings the window to the front; unless it is a tool-bar or floating window (types 2 and 3)
// it becomes the active window of the table.
void SelectAppWindow(WindowRef window);
void* GetWindowAttachedObject(WindowRef window);
// Answers the previous object.
void* SetWindowAttachedObject(void* object, WindowRef window);
