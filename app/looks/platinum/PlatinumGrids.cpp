// The Platinum look's button grids (cell geometry, the grid's lines, pressed and released
// cells) and its plain 3D-frame bevel button, which shifts its contents when pressed the way a
// pressed grid cell does.
//
// Cell spans: starting at x = left with d = columns, each step adds (right - 1 - x) / d to x and
// lowers d by one, so leftover pixels go to the cells on the left; rows alike from the top.
#include <kzmac/Appearance.h>
#include <kzmac/QDPorts.h>
#include <kzmac/QuickDraw.h>

#include <cstdint>

#include "drawing/quickdraw/StandardColors.h"
#include "looks/core/PenMoves.h"
#include "looks/core/VIObj.h"
#include "looks/platinum/PlatinumColors.h"
#include "looks/platinum/VI_Handler_Platinum.h"

namespace {

using pen::I16;
using pen::Seg;
using pen::Level;

void Gray(int16_t index) {
    RGBColor c;
    GetPlatinumGray(index, &c);
    RGBForeColor(&c);
}

// One step of the span division: d is the number of spans still to share out.
int32_t NextEdge(int32_t at, int32_t end, int32_t d) {
    // The last step, with d = 1, lands on end - 1 whatever the earlier divisions rounded off. A
    // left of 0 and a right of 11 in three columns give 0 + 10 / 3 = 3, then 3 + 7 / 2 = 6, then 6
    // + 4 / 1 = 10. d has to be at least 1.
    return at + (end - 1 - at) / d;
}

void Shift(const Rect& area, int16_t by) {
    RgnHandle update = NewRgn();
    // Without a region the contents stay where they are, while DrawPressedGridCell still draws its
    // bevel.
    if (!update) return;
    ScrollRect(&area, by, by, update);
    DisposeRgn(update);
}

} // namespace

bool VI_Handler_Platinum::GetGridCellRect(const Rect* rect, int16_t cell, int16_t columns,
                                          int16_t rows, Rect* cellRect) {
    if (columns < 1 || rows < 1 || cell < 1 || cell > int32_t(columns) * rows) return false;
    // Cells count from 1, row by row: with three columns, cell 5 gives k = 1 and j = 1, the second
    // cell of the second row.
    const int32_t k = (cell - 1) % columns, j = (cell - 1) / columns;
    // After k steps d holds the spans still left, so one more NextEdge gives the cell's right
    // edge. That is also the next cell's left, so neighbours share a grid line.
    int32_t x = rect->left, d = columns;
    for (int32_t i = 0; i < k; ++i, --d)
        x = NextEdge(x, rect->right, d);
    int32_t y = rect->top, e = rows;
    for (int32_t i = 0; i < j; ++i, --e)
        y = NextEdge(y, rect->bottom, e);
    *cellRect =
        Rect{I16(y), I16(x), I16(NextEdge(y, rect->bottom, e)), I16(NextEdge(x, rect->right, d))};
    return true;
}

int16_t VI_Handler_Platinum::FindGridCell(const Rect* rect, int16_t columns, int16_t rows,
                                          int16_t defaultCell, Point point) {
    if (!PtInRect(point, rect)) return defaultCell;
    int32_t n = 1;
    int32_t y = rect->top;
    for (int32_t d = rows; d >= 1; --d) {
        y = NextEdge(y, rect->bottom, d);
        // A point on a shared line belongs to the cell above it, and in the next loop to the cell
        // on its left: with edges 3, 6 and 10, h = 3 is column one and h = 4 column two. PtInRect
        // keeps the point within the last edge, so the break comes before n leaves the grid.
        if (y >= point.v) break;
        n += columns;
    }
    int32_t x = rect->left;
    for (int32_t d = columns; d >= 1; --d) {
        x = NextEdge(x, rect->right, d);
        if (x >= point.h) break;
        ++n;
    }
    return I16(n);
}

OSStatus VI_Handler_Platinum::DrawPressedGridCell(const Rect* rect, int16_t cell, int16_t columns,
                                                  int16_t rows, bool pressed) {
    Rect c;
    if (!GetGridCellRect(rect, cell, columns, rows, &c)) return paramErr;
    Rect area = c;
    // The cell's four sides are grid lines. Area takes just the pixels between them: a cell from 3
    // to 6 gives 4 up to 6, so pixels 4 and 5 move and the lines stay.
    InsetRect(&area, 1, 1);
    ++area.right;
    ++area.bottom;
    Shift(area, pressed ? 1 : -1);
    Rect in = c;
    InsetRect(&in, 1, 1);
    const int32_t l = in.left, t = in.top, r = in.right, b = in.bottom;
    // The bevel follows the shift because it paints over the pixels the shift vacated: top and
    // left after a press, bottom and right after a release.
    PenNormal();
    Gray(pressed ? 7 : 1);
    Seg(l, b, l, t);
    LineTo(I16(r), I16(t));
    if (pressed) {
        Gray(3);
        Seg(l + 1, b, l + 1, t + 1);
        LineTo(I16(r), I16(t + 1));
    } else {
        Gray(7);
        Seg(l + 1, b, r, b);
        LineTo(I16(r), I16(t + 1));
    }
    return NormalizeThemeDrawingState();
}

void VI_Handler_Platinum::DrawButtonGrid(VIObj* object) {
    RGBColor kept;
    GetForeColor(&kept);
    PenNormal();
    int32_t columns = 0, rows = 0;
    object->GetGridSize(&columns, &rows);
    // The upper limits let both counts pass as int16_t below and keep columns * rows within
    // int32_t.
    if (columns < 1 || rows < 1 || columns > INT16_MAX || rows > INT16_MAX) return;
    const Rect b = object->fBounds;

    int32_t x = b.left;
    // White goes right of a line and gray left of it, except where that falls outside the bounds.
    // For 0 to 11 in three columns the lines are 0, 3, 6 and 10, white 1, 4 and 7, gray 2, 5 and
    // 9.
    for (int32_t i = columns; i >= 0; --i) {
        if (i != 0) {
            Gray(1);
            Seg(x + 1, b.top, x + 1, b.bottom - 1);
        }
        if (i != columns) {
            Gray(7);
            Seg(x - 1, b.top, x - 1, b.bottom - 1);
        }
        if (i != 0) x = NextEdge(x, b.right, i);
    }
    int32_t y = b.top;
    for (int32_t i = rows; i >= 0; --i) {
        if (i != 0) {
            Gray(1);
            Seg(b.left, y + 1, b.right - 1, y + 1);
        }
        if (i != rows) {
            Gray(7);
            Seg(b.left, y - 1, b.right - 1, y - 1);
        }
        if (i != 0) y = NextEdge(y, b.bottom, i);
    }
    // The lines go on last, in the caller's fore colour, because the white and gray strokes cross
    // them.
    RGBForeColor(&kept);
    x = b.left;
    for (int32_t i = columns; i >= 0; --i) {
        Seg(x, b.top, x, b.bottom - 1);
        if (i != 0) x = NextEdge(x, b.right, i);
    }
    y = b.top;
    for (int32_t i = rows; i >= 0; --i) {
        Seg(b.left, y, b.right - 1, y);
        if (i != 0) y = NextEdge(y, b.bottom, i);
    }
    if (object->fValue >= 1 && object->fValue <= columns * rows)
        DrawPressedGridCell(&b, I16(object->fValue), I16(columns), I16(rows), true);
    // DrawPressedGridCell ends by normalizing the drawing state, which replaces the fore colour,
    // so it is set once more.
    RGBForeColor(&kept);
}

void VI_Handler_Platinum::ReleaseGridCell(VIObj* object) {
    Rect area = object->fBounds;
    // Leaves out two pixels at the top and left and one at the bottom and right.
    InsetRect(&area, 1, 1);
    ++area.top;
    ++area.left;
    Shift(area, -1);
}

void VI_Handler_Platinum::DrawBevelButton(VIObj* object) {
    ResetPenAndColors();
    const Rect r = object->fBounds;
    if (object->fValue != 0) {
        CGrafPtr port = nullptr;
        GetPort(reinterpret_cast<GrafPtr*>(&port));
        RgnHandle visible = NewRgn();
        if (visible) {
            GetPortVisibleRegion(port, visible);
            // The pixels are moved only when some part of the button is visible in the port.
            if (RectInRgn(&r, visible)) {
                Rect inside = r;
                InsetRect(&inside, 1, 1);
                Shift(inside, 1);
            }
            DisposeRgn(visible);
        }
    }
    Level(0x6666);
    Seg(r.left, r.top, r.right - 1, r.top);
    Seg(r.left, r.top, r.left, r.bottom - 1);
    ForeColor(blackColor);
    Seg(r.right - 1, r.top, r.right - 1, r.bottom - 1);
    LineTo(I16(r.left + 1), I16(r.bottom - 1));
    Rect in = r;
    InsetRect(&in, 1, 1);
    const int32_t l = in.left, t = in.top, rr = in.right, b = in.bottom;
    // Value 1 shifts the contents and sinks the bevel; value 2 shifts them too but keeps the
    // raised bevel of value 0.
    if (object->fValue != 0 && object->fValue != 2) {
        Level(0x5555);
        Seg(l, t, rr - 1, t);
        Seg(l, t, l, b - 1);
        Level(0xDDDD);
        Seg(l + 1, t + 1, rr - 1, t + 1);
        Seg(l + 1, t + 1, l + 1, b - 1);
    } else {
        Level(0xFFFF);
        // The white strokes stop one pixel short, so the top right and bottom left corners keep
        // the face between light and dark.
        Seg(l, t, rr - 2, t);
        Seg(l, t, l, b - 2);
        Level(0x9999);
        Seg(l + 1, b - 1, rr - 1, b - 1);
        Seg(rr - 1, b - 1, rr - 1, t + 1);
    }
}
