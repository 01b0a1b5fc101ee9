// The window table's values that the scheduler, the windows and the other parts of the shell
// read and set: process-wide (none is saved per process), made and reset with the shell's entry
// of the state table, reached through WindowGlobals() (defined with the window table,
// WindowTable.cpp).
#pragma once

#include <cstdint>

typedef struct OpaqueWindowPtr* WindowRef;

// The font of message output (shell/windows/MessageFont.h): its number and size, and the
// ascent, the line height (ascent + descent + leading) and the widest character's width
// measured in it.
struct MessageFontMetrics {
    int16_t fontNumber = 1;
    int16_t fontSize = 0;
    int16_t ascent = 0;
    int16_t lineHeight = 0;
    int16_t widestChar = 0;
    // False until the metrics above were measured for this font and size.
    bool measured = false;
};

struct WindowTableGlobals {
    // While above 0, no update handler runs (raised around work that must not be interrupted).
    int16_t updateInhibitCount = 0;
    // Raised by every window update begun, lowered by every one ended.
    int32_t updateNestingCount = 0;
    // The one window that takes all input, or null.
    WindowRef modalFocusWindow = nullptr;
    // The splash window while it is shown (never, headless), else null.
    WindowRef splashWindow = nullptr;
    // The font of message output and its metrics (shell/windows/MessageFont.h).
    MessageFontMetrics messageFont;
};
WindowTableGlobals& WindowGlobals();
