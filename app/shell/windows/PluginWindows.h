// External windows: the windows that show one plug-in area each. Least form: the table of
// external windows with its close protocol, the idle service that closes a window whose close
// was requested, and the wait for them at quit. Opening one (with its area record and the
// plug-in's init) comes with the plug-in host; AddPluginWindowEntry stands in for it.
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
// Appends an entry for a window (open, its area record given; the entry owns neither the
// window nor the record until it closes them). Answers its number, 0 without memory.
int16_t AddPluginWindowEntry(WindowRef window, Handle areaRecord);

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

// The router of the events a form's handler offers the external windows (kinds below 16 and
// 39); true when one of them took the event. Least form until the external windows' event
// translation comes: no event is taken, so the form handles every event it is offered.
bool RouteEventToPluginWindows(EventRecord* event);

void DisposePluginWindowTable();
