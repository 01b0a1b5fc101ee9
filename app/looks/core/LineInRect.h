// One straight stroke across a rectangle with the current pen, the way line objects draw.
#pragma once

#include <kzmac/QuickDraw.h>

#include <cstdint>

// Direction flags of DrawLineInRect.
constexpr int16_t kLineRising = 0x01;         // bottom-left to top-right, not top-left down
constexpr int16_t kLineSwapHorizontal = 0x02; // start at the right edge
constexpr int16_t kLineSwapVertical = 0x04;   // the upper end at the bottom edge

// Horizontally from left to right - penWidth (with kLineSwapHorizontal from right to left, the
// pen width not taken off); vertically between top and bottom - penHeight (with
// kLineSwapVertical bottom and top, nothing taken off). The stroke runs from the start's upper
// end to the end's lower end, or with kLineRising from the start's lower end to the end's upper
// end. The pen is the port's: the caller sets its size and pattern.
void DrawLineInRect(const Rect& rect, int16_t penWidth, int16_t penHeight, int16_t flags);
