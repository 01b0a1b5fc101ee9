// Running record forms in their windows: the window a form runs in, the process's stack of
// opened windows, and the size limits of a form window.
#pragma once

#include <kzmac/MacTypes.h>
#include <kzmac/QuickDraw.h>

#include <cstdint>

class saisierec;
typedef struct OpaqueWindowPtr* WindowRef;

// The limits a form without size settings reports.
constexpr int16_t kUnlimitedFormSize = 32000;

// The window a record form runs in: the current port window without a user interface;
// otherwise the process's top window, else its return window, else the current port window.
// A parked window is moved back on screen; an invisible one is shown.
WindowRef ChooseFormWindow();

// Closes the process's opened windows down to level: nothing without a top window or while
// the lock level is above 0. Otherwise every entry from the count down to level is taken off
// (the stack never goes below empty): the emptied stack makes the return window the current
// port window; otherwise the new top entry's window becomes it. Each window taken off is hidden
// and disposed.
void PopFormContextsTo(int16_t level);

// With the form's size settings on: the header's minimum and maximum width and whether the
// width may change (not its fixed-width flag); 0, 0, false without a header. With them off:
// 0, kUnlimitedFormSize, true.
bool GetFormWidthLimits(saisierec* context, int16_t* min, int16_t* max);
bool GetFormHeightLimits(saisierec* context, int16_t* min, int16_t* max);
// The header's fixed-width (fixed-height) flag becomes the negation.
void SetFormWidthResizable(saisierec* context, bool resizable);
void SetFormHeightResizable(saisierec* context, bool resizable);
void SetFormWidthLimits(saisierec* context, int16_t min, int16_t max);
void SetFormHeightLimits(saisierec* context, int16_t min, int16_t max);
// The window's limits from the form's: the origin plus the scroll-bar width (when the window
// shows bars) plus the view size when not resizable; when resizable the minimum grows to the
// content size (the form must fit) or to the origin.
void GetFormWindowLimits(saisierec* context, int16_t* minW, int16_t* maxW, int16_t* minH,
                         int16_t* maxH);
// The rectangle offset by the form's origin in the window, less the scroll-bar width at the
// right and the bottom when the window shows scroll bars.
void FormContentRectInWindow(saisierec* context, Rect* out, const Rect& in);
