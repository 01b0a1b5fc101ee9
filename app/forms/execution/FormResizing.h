// The layout of a record form for the size of its window: the view takes the form's area of the
// window, the objects of every page follow the change by their resize flags, and form event 29
// runs.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

class saisierec;
class VFormContext;

// The resize flags of an object record (its option byte).
constexpr uint8_t kResizeMoveH = 0x01;
constexpr uint8_t kResizeGrowH = 0x02;
constexpr uint8_t kResizeMoveV = 0x04;
constexpr uint8_t kResizeGrowV = 0x08;

// Lays the form out for its window's size. Unless forced, nothing while the window's updates
// are suspended or a method runs in the form. The window's updates are held meanwhile; the
// view takes the form's area of the window's port, the objects follow a change of width and of
// height, and when something changed the button strip follows, the content size is computed
// again, the window's port is invalidated and form event 29 runs: at once with sendResizeNow,
// else after the current event (resizeEventPending). Answers 0.
int AdaptToWindowSize(saisierec* context, bool sendResizeNow, bool force);

// Applies a change of the view's width (height) to the objects of every page, when the form's
// size settings apply. Unless the form must fit its width, the change is limited by the form's
// content edge: a growth counts only beyond the content width (from there); a shrink does not
// go past the layout's right edge. Objects wholly left of the window edge (old width plus the
// scroll bar's width) that grow horizontally grow, those that move horizontally move; objects
// beyond the edge move; objects across it move with their left side when they move, else they
// grow. Vertically the same with heights, the bottom edge and the vertical flags.
void ResizeObjectsHorizontally(VFormContext* context, int32_t oldWidth, int32_t change);
void ResizeObjectsVertically(VFormContext* context, int32_t oldHeight, int32_t change);

// Measures the text (length bytes of the handle) with a temporary classic text record laid out
// in the rectangle in the font (0 and 1: the system and application fonts), size and style, the
// clip set to the widest rectangle meanwhile. Answers the line count; *linesPerPixels becomes
// pixels ÷ the line height; *firstLineLimit, when asked, the line count − the lines the
// rectangle shows + 1, at least 0. A zero length answers 0 with both outputs 0.
int16_t MeasureTextLines(Handle text, int32_t length, const Rect& rect, int16_t font, int16_t size,
                         int16_t style, int16_t pixels, int16_t* linesPerPixels,
                         int16_t* firstLineLimit);
