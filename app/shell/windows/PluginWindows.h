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

void DisposePluginWindowTable();
