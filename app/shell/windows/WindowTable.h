// The window table: for every window of the application, the process (scheduler slot) that
// owns it and how the application treats it: its window type (layer kind), its handlers, its
// activation and the bookkeeping of its updates. Events are routed to processes through it,
// a process's windows go when its slot is freed, and the active window (the one with the
// keyboard focus among the application's layered windows) is kept here.
//
// Table: a block of WindowRecord entries, made for 10 by InitScheduler, grown by 10 (a new
// zeroed block, the entries copied) when full, kept packed; entry numbers are 1-based.
//
// Pending update regions: update events are not queued per process but collected here per
// window (a doubly linked list of relocatable entries, newest first, each with the window, its
// region in window-local coordinates, a flag and the owner slot when it was made) and handed
// out when the owning process asks for events, so that a busy process does not receive a pile
// of update events and an update never reaches a process that does not own the window. While
// the list is not live (between SuspendPendingUpdates and ResumePendingUpdates) nothing is
// collected.
#pragma once

#include <kzmac/Events.h>
#include <kzmac/MacTypes.h>
#include <kzmac/QuickDraw.h>

#include <cstdint>

#include "shell/processes/SchedulerCallouts.h"
#include "shell/windows/WindowDisposal.h"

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
    int16_t kindIndex;    // into the window kind registry, -1 none
    uint8_t environmentWindow;
    uint8_t flag1;
    uint8_t flag2; // 1 at registration
    uint8_t registrationFlag;
    int32_t paletteGroup;
    int32_t savedPaletteGroup;
    OSType kindCode;
    int32_t updateHold; // while not 0, no update event is made and no update handler runs
    WindowUpdateHandler updateHandler;
    void* updateData;
    WindowResizeHandler resizeHandler;
    void* resizeData;
    int16_t updateNesting;
    uint8_t active;      // holds the application's activation (one entry at most)
    uint8_t activatable; // may become active
    uint8_t hiddenByPaletteSwitch;
    uint8_t modalActive; // the window's modal state (SetWindowModalState)
    WindowRef sheetParent;
};

constexpr int16_t kWindowTableGrowth = 10;

// Layer kinds.
constexpr int32_t kLayerDocument = 1;
constexpr int32_t kLayerToolBar = 2;
constexpr int32_t kLayerFloating = 3;
constexpr int32_t kLayerModal = 4;
constexpr int32_t kLayerHelp = 8;
constexpr int32_t kLayerUtility = 9;
// Windows of this class are never registered.
constexpr uint32_t kUnregisteredWindowClass = 21;

// The application's hidden main window (never disposed with its owner's windows).
extern WindowRef gHiddenMainWindow;
// The window the shell keeps as the application's current window: the hidden main window from
// start-up on. A front-window redraw is buffered for its port.
extern WindowRef gCurrentWindow;

int16_t GetWindowTableCount();
int16_t GetWindowTableCapacity();
// Frees the table, drops the pending updates and brings the table's values back to their start.
void ResetWindowTable();
bool WindowTableAtStart();
// Entry n (1-based), null outside the table. Good only until the table changes.
WindowRecord* GetWindowTableEntry(int16_t n);

// The layer kind of a window: from the group of a standard class that holds it (document or
// plain 1, floating 3, the alerts and modals 4, utility 9, help 8, toolbar 2), else from its
// class (sheets 4 as well), 0 for other classes and 1 when the class cannot be read.
int32_t GetWindowLayerKind(WindowRef window);
// Layer kinds 2, 3 and 8.
bool IsAuxiliaryLayerWindow(WindowRef window);
// A given kind other than 0 is kept; procID 1 or 5 → 4; 255 → 8; procID / 16 (toward zero) 45
// or 124 → 3; others → 1.
int32_t LayerKindFromProcID(int16_t procID, int32_t kind);
// The kind the next window is created with; 6 is kept as 4 on systems above 10.3.15. Reset to 0
// by every registration.
void SetNextWindowKind(int32_t kind);
int32_t GetNextWindowKind();
// The two flags set beside the next window's kind for plug-in windows: the first for the
// floating and the help levels, the second for the help level alone. Kept until set again.
struct NextWindowFlags {
    bool first = false;
    bool second = false;
};
void SetNextWindowFlags(NextWindowFlags flags);
NextWindowFlags GetNextWindowFlags();

// Nothing without a table or window, or for a window of class 21. slot outside 1..slot count
// means the running slot; kind 0 means the window's layer kind. A registered window only gets
// the new owner and type.
void RegisterWindow(WindowRef window, int16_t slot, int32_t kind, WindowRef parent, uint8_t flag);
// Forgets the window: the modal focus, its pending update and its entry go, and so do the
// queued events of every live slot whose message is the window.
void UnregisterWindow(WindowRef window);
// The entry number (0: none) and the entry; with registerIt an unregistered window is first
// registered for the running slot.
int16_t FindWindowRecord(WindowRef window, WindowRecord** out, bool registerIt);
// A copy of the entry and whether the window is registered; zeros and window type 1 when not.
bool GetWindowRecordCopy(WindowRef window, WindowRecord* out);
// The owner slot: 0 for none or without a slot table, 1 for the tool bar's and the splash
// window, else the entry's owner; 0 when unregistered or when that slot is not alive.
int16_t GetWindowProcess(WindowRef window);
// Only that window's entry changes; an unregistered window is registered for the slot.
void SetWindowOwner(WindowRef window, int16_t slot);
// From the last entry to the first, unregisters every window the system no longer knows.
void PurgeDeadWindows();
// The window type (0 unregistered), the sheet parent, the attached object.
int32_t GetWindowTypeCode(WindowRef window);
WindowRef GetSheetParent(WindowRef window);
void* GetWindowAttachedObject(WindowRef window);
// Answers the previous object.
void* SetWindowAttachedObject(void* object, WindowRef window);
// The window's modal state: whether a modal window takes its input as active (a window of a
// modal kind whose form has something to enter). False for an unregistered window; setting it
// registers the window for the running slot.
void SetWindowModalState(WindowRef window, bool active);
bool GetWindowModalState(WindowRef window);
// The modal focus window when set; else the first visible window of the system's list whose
// modal state is set; null.
WindowRef GetFrontModalWindow();

// Register when needed and answer the previous pair (none when the window is not registered
// afterwards).
void SetWindowUpdateHandler(WindowRef window, WindowUpdateHandler handler, void* data,
                            WindowUpdateHandler* oldHandler, void** oldData);
void SetWindowResizeHandler(WindowRef window, WindowResizeHandler handler, void* data,
                            WindowResizeHandler* oldHandler, void** oldData);
void ChangeWindowUpdateHold(WindowRef window, bool lower);
// Answers the previous hold.
int32_t SetWindowUpdateHold(WindowRef window, int32_t value);
void SetWindowPaletteHidden(WindowRef window, bool hidden);
// 1 for an unregistered window; 0 with an update hold or nesting; else whether the owner slot
// may run an update handler now (alive, no wait counter, not in an update handler, not paused
// unless waiting for an event, not hidden, the global update-inhibit count 0) and its own
// update inhibit is 0.
bool MayRunUpdateHandlerNow(WindowRef window);

// Activation. The active window is the one that holds the application's activation among the
// layered windows; only activatable windows can become it.
void SetWindowActivatable(WindowRef window, bool activatable);
bool IsWindowActivatable(WindowRef window);
bool IsActiveWindow(WindowRef window);
// The modal focus window when set; else the first entry that is active, activatable and
// visible; null.
WindowRef GetActiveWindow();
// Nothing while a modal focus window or an active window exists; else the first window of the
// system's list (with documentOnly: of type 1, 4 or 6) that the layered selection activates.
void ActivateFrontWindow(bool documentOnly);
// The layered activation: true when the window is now the active one. A visible, activatable
// window that is not active yet becomes active unless (without force) a registered,
// activatable window of a smaller type lies above it; the previous active window and the new
// one each get an activation message (kind 38, message = the window, modifiers bit 0 =
// activate), handed to the selecting click of the running owner when direct, else queued.
bool SelectAppWindowLayered(WindowRef window, bool direct, bool force);
// SelectWindow, then (unless the type is 2 or 3) the layered selection.
void SelectAppWindow(WindowRef window);
// The modal focus window when set; the front document window for a Command (or Command-Shift)
// menu shortcut other than A, C, V, X and Z; else the active window.
WindowRef GetEventTargetWindow(const EventRecord& event);
void SetModalFocusWindow(WindowRef window);
WindowRef GetModalFocusWindow();
// Visible and of type 1, 4, 5 or 6.
bool IsDocumentWindow(WindowRef window);
WindowRef GetFrontDocumentLikeWindow();
// The first visible window that is not collapsed and whose window type is 1 or 4.
WindowRef GetFrontDocumentWindow();
// Its type (1 when none) and the window.
int32_t GetFirstDocumentWindow(WindowRef* out);
// The next window of the system's list that is not of class 21 or 9.
WindowRef NextWindowSkippingClasses(WindowRef window);

// Showing and hiding.
void ShowAppWindow(WindowRef window);
void HideAppWindow(WindowRef window);
void BringProcessToFront(int16_t slot);

// Pending updates.
void InvalidateWindowRect(WindowRef window, const Rect* rect);
// The region is in the window's local coordinates.
void AddPendingUpdateRegion(WindowRef window, RgnHandle region);
// The window's pending region handed to the system as invalid; the entry goes.
void FlushPendingUpdate(WindowRef window);
void BeginWindowUpdate(WindowRef window);
void EndWindowUpdate(WindowRef window);
void DiscardWindowUpdate(WindowRef window);
bool WindowNeedsUpdate(WindowRef window);
bool HasPendingUpdate(WindowRef window);
// Drops every pending entry.
void DisposePendingUpdates();
// The window of the first pending entry (newest first) whose window the slot owns and whose
// update hold and nesting are 0; null when none.
WindowRef FindPendingUpdateWindow(int16_t slot);
