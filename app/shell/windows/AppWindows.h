// Application windows: CreateAppWindow, which makes every window of the application from a
// rectangle, a window type code and a layer kind; the window kind registry with its handlers
// and the update and resize handlers that route a registered window's updates and size changes
// to its kind's handler; palette groups; the front-window searches; growing and zooming with
// the tool bar taken into account; titles and proxy icons.
//
// Window kind registry (WindowKindRegistry): one handle made at start-up. A header of two signed
// 16-bit words (the entry count; the entry size) and the entries, each a kind code, its handler,
// four 16-bit words (zero), a flag byte and a pad byte. The handler is a function address, so an
// entry is sizeof(WindowKindEntry) here rather than 18 bytes; the registry lives in memory only.
#pragma once

#include <kzmac/Events.h>
#include <kzmac/MacTypes.h>

#include <cstdint>

#include "shell/windows/WindowCallouts.h"

typedef struct OpaqueWindowPtr* WindowRef;
typedef struct OpaqueControlRef* ControlRef;
struct WindowRecord;

// A kind's handler: (window, its reference constant, message, message data, event record or
// null); answers the message's result.
using WindowKindHandler = int32_t (*)(WindowRef window, int32_t refCon, int16_t message, void* data,
                                      EventRecord* event);
struct WindowKindEntry {
    OSType code;
    WindowKindHandler handler;
    int16_t reserved[4];
    uint8_t flag;
    uint8_t pad;
};
struct WindowKindRegistryHeader {
    int16_t count;
    int16_t entrySize;
};
constexpr int16_t kWindowKindCount = 4;
constexpr OSType kToolBarKindCode = 0x54424B7A; // 'TBKz'
constexpr OSType kDialogKindCode = 0x444C4B7A;  // 'DLKz'
constexpr OSType kUserKindCode = 0x55534552;    // 'USER'
constexpr OSType kTableKindCode = 0x5441424C;   // 'TABL'

// Kind handler messages.
constexpr int16_t kKindMessageEvent = 1;
constexpr int16_t kKindMessageUpdate = 4;
constexpr int16_t kKindMessageSizeChanged = 18;

// Builds the registry (start-up); a second call keeps the first one.
void InitWindowKindRegistry();
// The zero-based index of the kind, -1 when it is not registered.
int16_t FindWindowKind(OSType code);
int16_t CountWindowKinds();
// Entry `index` (zero-based) of the registry, null out of range. Good until the reset.
const WindowKindEntry* GetWindowKindEntry(int16_t index);

// Registers the window when needed, routes its updates and size changes to its kind's handler,
// clears its palette group and stores the kind code, its index and the environment-window flag
// ('FORM', 'ORGA', 'PROC', 'SRCH', 'STRU', 'TASK').
void SetWindowKindCode(WindowRef window, OSType kindCode);
// The same with a palette group.
void SetWindowKindAndGroup(WindowRef window, OSType kindCode, int32_t group);
// Calls the window's kind handler when the window has a kind code with a handler and belongs to
// the running process; answers whether a handler ran, and its result in *result.
bool SendToWindowKindHandler(int16_t message, void* data, WindowRef window, EventRecord* event,
                             int32_t* result = nullptr);
// Calls fn(record, data) for each registered window that has a kind code, in the system's window
// order, until fn answers true.
void ForEachKindWindow(bool (*fn)(WindowRecord* record, void* data), void* data);
// The update handler of kind windows: an update event to the kind handler (message 4), the
// window's port current meanwhile.
void KindWindowUpdateHandler(WindowRef window, void* data);
// The resize handler of kind windows, without an event: a built-in dialog gets its form
// refreshed; the other windows' kind handler gets message 18.
void KindWindowResizeHandler(WindowRef window, void* data);
// The same with the event that resized the window: message 1 with it (no event: as above).
void KindWindowResizeWithEvent(const EventRecord* event, WindowRef window);
// 'DLKz': messages 1, 3, 4 and 6 go to the built-in dialogs with the event; 18 refreshes the
// dialog's form when the window is a built-in dialog; others do nothing.
int32_t DialogWindowKindHandler(WindowRef window, int32_t refCon, int16_t message, void* data,
                                EventRecord* event);

// The reference constant of drop-down list windows.
constexpr int32_t kDropDownWindowRefCon = -1111;

// Front windows, visible ones only, front to back; null when none.
// The first window that belongs to the running process or whose type is 1 or 4.
WindowRef GetFrontWindowForProcess();
// The first window of type 1 or 4 that belongs to the running process.
WindowRef GetFrontDocumentWindowOfProcess();
// The first window whose window type is not 2 (the tool bar window).
WindowRef GetFrontWindowExceptToolBar();
// The first window of type 1 or 4, or whose reference constant is kDropDownWindowRefCon.
WindowRef GetFrontDocumentOrPopupWindow();

// Set while the application is in the background (a suspend event came, no resume yet).
extern bool gApplicationInBackground;

// Palette groups: windows with a group are shown only while a window of that kind code is the
// front document window; a group of -1 hides every grouped window.
void ApplyPaletteGroup(WindowRecord* record, int32_t group);
void HideAllPaletteGroups();
// Runs on every event pass (never re-entered); force forgets the last front window seen.
void SwitchPalettesForFrontWindow(bool force);
// Without restore, every window of the group keeps it as its saved group and takes value; with
// restore, every window whose saved group is the group gets it back. The next pass applies the
// groups again.
void ReassignPaletteGroup(int32_t group, int32_t value, bool restore);

// Makes a window (see AppWindows.cpp for the class table) and registers it for the running
// process; null when the system cannot make it, and nothing is registered then.
// rect: the content (global); constrain: keep it on the screen and clear of the tool bar;
// typeCode: the language's window type or a classic definition id; layerKind 0: derived from
// typeCode; parent: the window the new one is a sheet of, or null; behind: kFirstWindowOfClass
// in front (and selected), null at the back, else the window to go behind.
WindowRef CreateAppWindow(const Rect* rect, bool constrain, ConstStr255Param title, bool visible,
                          int16_t typeCode, int32_t layerKind, WindowRef parent, WindowRef behind,
                          bool closeBox, int32_t refCon);
// The application's own window group (layer kind 6), made on first use; null before.
void* GetAppWindowGroup();

// Grow tracking of the window under the event's point with the minimum size (width = right,
// height = bottom) and a largest size of 32000; resizes and invalidates the whole port; true
// when the size changed.
bool GrowWindowWithMinimum(const EventRecord& event, const Rect& minimum);
// Nothing when both ranges are fixed at the current size; else grow tracking within them.
bool GrowWindowWithinLimits(const EventRecord& event, int16_t minWidth, int16_t maxWidth,
                            int16_t minHeight, int16_t maxHeight);
// Zooms to the ideal size: the available bounds of the device holding most of the window (below
// the tool bar on the main device), less the structure, limited by the maxima (0: none).
void ZoomWindowToIdealSize(WindowRef window, int16_t part, int16_t maxWidth, int16_t maxHeight);
// The same with the port current and the whole port invalidated.
void ZoomAppWindow(WindowRef window, int16_t part, int16_t maxWidth, int16_t maxHeight);

// The title (Mac character set) as a system string, else as it stands.
void SetAppWindowTitle(WindowRef window, ConstStr255Param title);
// Proxy icons 200 to 215 ('icns' under the creator 'Kz>6'): the number armed for the next
// window made from a class, applied once and then reset to 0.
constexpr int16_t kFirstProxyIcon = 200;
constexpr int16_t kProxyIconCount = 16;
constexpr OSType kProxyIconCreator = 0x4B7A3E36; // 'Kz>6'
void SetNextWindowProxyIcon(int16_t n);
int16_t GetNextWindowProxyIcon();
void ApplyWindowProxyIcon(WindowRef window);

// Draws a visible control at once: in its own window when that is the current port's window,
// else in the current port.
void DrawControlNow(ControlRef control);
// True when the control's title is the three-byte marker C5 B9 BE.
bool IsMarkerControl(ControlRef control);

void ResetAppWindows();
bool AppWindowsAtStart();
