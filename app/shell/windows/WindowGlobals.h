// The window table's values that the scheduler, the windows and the other parts of the shell
// read and set: process-wide (none is saved per process), made and reset with the shell's entry
// of the state table, reached through WindowGlobals() (defined with the window table,
// WindowTable.cpp).
#pragma once

#include <cstdint>

typedef struct OpaqueWindowPtr* WindowRef;

struct WindowTableGlobals {
    // While above 0, no update handler runs (raised around work that must not be interrupted).
    int16_t updateInhibitCount = 0;
    // Raised by every window update begun, lowered by every one ended.
    int32_t updateNestingCount = 0;
    // The one window that takes all input, or null.
    WindowRef modalFocusWindow = nullptr;
    // The splash window while it is shown (never, headless), else null.
    WindowRef splashWindow = nullptr;
};
WindowTableGlobals& WindowGlobals();
