// External windows: the windows that show one plug-in area each. The table of external windows,
// their opening with the plug-in's init, the translation of their system events into area
// events, their updates, the close protocol, the idle service that closes a window whose close
// was requested, and the wait for them at quit.
#pragma once

#include <kzmac/Events.h>
#include <kzmac/QuickDraw.h>

#include <cstdint>

#include "toolbox/core/VObject.h"

typedef struct OpaqueWindowPtr* WindowRef;

// Entry states.
constexpr int32_t kPluginWindowOpen = 0;
constexpr int32_t kPluginWindowCloseRequested = 1;
constexpr int32_t kPluginWindowClosing = 2;

// The size query and its answer: the plug-in answers the smallest size (width in the low 16 bits
// of the message, height in the high ones) with the modifiers kPluginAnswerSize, or refuses any
// resizing with the message kPluginRefuseResize. Without an answer the smallest size is
// kPluginDefaultMinWidth × kPluginDefaultMinHeight. After a size change the plug-in hears
// kPluginEventResizing and then kPluginEventResized.
constexpr uint16_t kPluginEventSizeQuery = 50;
constexpr uint16_t kPluginAnswerSize = 121;
constexpr uint32_t kPluginRefuseResize = 0xFFFFFFFF;
constexpr int16_t kPluginDefaultMinWidth = 100;
constexpr int16_t kPluginDefaultMinHeight = 70;
constexpr uint16_t kPluginEventResizing = 25;
constexpr uint16_t kPluginEventResized = 24;

// Event numbers of the opening, the events and the updates, and the answers read in them.
constexpr uint16_t kPluginEventMouseDown = 1;
constexpr uint16_t kPluginEventUpdate = 6;
constexpr uint16_t kPluginEventInit = 16;
constexpr uint16_t kPluginEventCursor = 18;
constexpr uint16_t kPluginEventFocusQuery = 20;
constexpr uint16_t kPluginEventSelect = 21;
constexpr uint16_t kPluginEventDeselect = 22;
constexpr uint16_t kPluginEventUndo = 30;
constexpr uint16_t kPluginEventCut = 31;
constexpr uint16_t kPluginEventCopy = 32;
constexpr uint16_t kPluginEventPaste = 33;
constexpr uint16_t kPluginEventClear = 34;
constexpr uint16_t kPluginEventSelectAll = 35;
constexpr uint16_t kPluginEventRedo = 36;
constexpr uint16_t kPluginEventWheel = 39;
constexpr uint16_t kPluginEventMenuCommand = 42;
constexpr uint32_t kPluginAnswerKeyNotTaken = 112;
constexpr int16_t kPluginCallInit = 0;
// The second-lowest byte of the answer to the focus query that asks for offscreen updates.
constexpr uint32_t kPluginAnswerOffscreen = 1;
// The window type code external windows are opened with.
constexpr int16_t kPluginWindowTypeCode = 8;

// Event numbers and answers of the close protocol.
constexpr uint16_t kPluginEventDeinit = 17;
constexpr uint16_t kPluginEventActivated = 40;
constexpr uint16_t kPluginEventDeactivated = 41;
constexpr uint32_t kPluginAnswerCloseRefused = 122;
constexpr uint32_t kPluginDeinitQuitting = 130;
constexpr int16_t kPluginCallEvent = 1;
constexpr int16_t kPluginCallDeinit = 2;

// The quit waits this long for the external windows (ticks, counted from the last window seen
// closing for the first time).
constexpr uint32_t kPluginWindowQuitWait = 599;

// The title of an external window opened without one.
inline constexpr unsigned char kPluginWindowDefaultTitle[] = "\x0F"
                                                             "External window";

struct PluginWindowEntry {
    WindowRef window;
    Str31 routineName;
    int16_t routineNumber;
    uint32_t areaData;
    Rect bounds;
    uint8_t spareFlag;
    uint8_t offscreen;
    uint8_t selected;
    uint8_t active;
    VObject* object; // owned
    Handle areaRecord;
    int32_t state;
};

// The one event record that travels to and from the external windows.
extern EventRecord gPluginWindowEvent;

int16_t CountPluginWindows();
// Entry n (1-based), null out of range; good only until the table changes.
PluginWindowEntry* GetPluginWindowEntry(int16_t n);
int16_t FindPluginWindowIndex(WindowRef window);
bool IsPluginWindow(WindowRef window);
// The number of the first entry whose area-data reference equals the value, 0 when none: a
// method may name an external window by the reference its plug-in knows.
int16_t FindPluginWindowByData(uint32_t areaData);
// The append step of the opening: an entry for a window (open, its area record given; the
// entry owns neither the window nor the record until it closes them). Answers its number, 0
// without memory.
int16_t AddPluginWindowEntry(WindowRef window, Handle areaRecord);
// Opens an external window for the external area routine of that name: the window (visible
// unless the routine's plug-in asks otherwise), its area record and its entry, then the
// plug-in's init, which must set the area data, and its answer to the focus query. Answers the
// window, null (and nothing left behind) when the routine is unknown, memory runs out or the
// init leaves the area data at 0. An empty title becomes kPluginWindowDefaultTitle.
WindowRef OpenPluginWindow(ConstStr255Param routineName, const Rect* rect, ConstStr255Param title,
                           int16_t typeCode, bool constrain);

// Sends the external-window event record to entry n's plug-in in the mode; nothing when n is
// out of range or the window does not belong to the running process.
void SendEventToPluginWindow(int16_t n, int16_t mode);
// Closes the window through the close protocol; false when it is not external or its plug-in
// refused (answer 122).
bool ClosePluginWindow(WindowRef window, bool quitting);
// The idle of each process: its external window whose close was requested is closed as
// quitting; its others get an idle event.
void ServicePluginWindows();
// The quit's step: the running process's external windows close at once, the other processes'
// are asked to close at their next idle, and the quit waits for them (yielding) until the table
// is empty or kPluginWindowQuitWait ticks have passed.
void ClosePluginWindowsForQuit();

// Asks entry n's plug-in for its window's smallest size; false when it refuses resizing (or n
// is no entry), else the size in *minimum (width = right, height = bottom).
bool QueryPluginWindowSize(int16_t n, Rect* minimum);
// A click in the grow box of an external window: unless its plug-in refuses, the window grows
// with the smallest size answered and the plug-in hears the size change. Answers whether the
// size changed.
bool GrowPluginWindow(WindowRef window, const EventRecord& event);
// A click in a zoom box (part inZoomIn or inZoomOut): unless the plug-in refuses, the box is
// tracked and the window zooms to its ideal size without limits; the plug-in hears the change.
// Answers whether it zoomed.
bool ZoomPluginWindow(WindowRef window, const EventRecord& event, int16_t part);
// The resize handler of external windows: with the event that asks for it, the grow protocol
// above; without one (the system resized the window), the plug-in hears the size change.
void PluginWindowResizeHandler(const EventRecord* event, WindowRef window);

// The events a form's handler offers the external windows first, translated into area events;
// true when one of them took the event. The current port is the same afterwards.
bool HandlePluginWindowEvent(EventRecord* event);
// A menu choice (menu id in the high 16 bits, item in the low ones) for the front external
// window: the edit items of menus 262 and 1500 as edit events, menus 8192 to 8447 as the menu
// command event. True when an event was sent.
bool SendEditCommandToPluginWindow(int32_t menuChoice);
// Draws an external window: the plug-in hears the update event inside the window's update,
// through the offscreen buffer when its entry asks for it.
void UpdatePluginWindow(WindowRef window);
// The update handler installed on each external window (data: the window).
void PluginWindowUpdateHandler(WindowRef window, void* data);

void DisposePluginWindowTable();
