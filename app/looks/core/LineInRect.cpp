/*
 * Strokes one line between opposite corners of a rectangle, leaving the port's pen at the end
 * point.
 */
#include "looks/core/LineInRect.h"

#include <kzmac/QDPorts.h>

void DrawLineInRect(const Rect& rect, int16_t penWidth, int16_t penHeight, int16_t flags) {
    // QuickDraw's pen hangs right of and below its position: with right 50 and width 3, ending at
    // 47 inks up to 50.
    int32_t start = rect.left, end = rect.right - penWidth;
    if (flags & kLineSwapHorizontal) {
        start = rect.right;
        end = rect.left;
    }
    int32_t upper = rect.top, lower = rect.bottom - penHeight;
    if (flags & kLineSwapVertical) {
        upper = rect.bottom;
        lower = rect.top;
    }
    const bool rising = (flags & kLineRising) != 0;
    MoveTo(static_cast<int16_t>(start), static_cast<int16_t>(rising ? lower : upper));
    LineTo(static_cast<int16_t>(end), static_cast<int16_t>(rising ? upper : lower));
}
