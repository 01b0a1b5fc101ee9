// The Windows look's widget drawing, above the painter it draws through.
#include <cstdint>
#include <cstring>

#include "drawing/frameworklooks/LookWidgetCanvas.h"
#include "drawing/frameworklooks/VWinLookHandler.h"
#include "drawing/painters/VPainter.h"
#include "toolbox/core/VIcon.h"
#include "toolbox/core/VString.h"

namespace {

// The state's icon at the left, the text 20 pixels in; only the disabled state engraves it.
void DrawButton(LookWidgetCanvas& canvas, VIcon* icon, int32_t state, const LookBox& b,
                const VString* text) {
    if (icon) canvas.Icon(icon, b.x + 4, b.y + (b.h - icon->GetHeight()) / 2, false);
    if (!HasLookText(text)) return;
    canvas.Font(2);
    if (state == kWidgetDisabled) {
        canvas.Text(*text, 20, false, {b.x + 21, b.y + 1, b.w - 20, b.h});
        canvas.Text(*text, 29, false, {b.x + 20, b.y, b.w - 20, b.h});
        return;
    }
    canvas.Text(*text, 25, false, {b.x + 20, b.y, b.w - 20, b.h});
}

// A small raised bar along the longer side.
void DrawGrip(LookWidgetCanvas& canvas, const LookBox& b) {
    const int32_t x = b.x, y = b.y, w = b.w, h = b.h;
    if (w - 2 < h - 2) {
        canvas.Line(0, x + 1, y + 1, x + 2, y + 1);
        canvas.Line(0, x + 1, y + 1, x + 1, y + h - 3);
        canvas.Line(21, x + 1, y + h - 2, x + 3, y + h - 2);
        canvas.Line(21, x + 3, y + 1, x + 3, y + h - 3);
    } else {
        canvas.Line(0, x + 1, y + 1, x + 1, y + 2);
        canvas.Line(0, x + 1, y + 1, x + w - 3, y + 1);
        canvas.Line(21, x + 1, y + 3, x + w - 2, y + 3);
        canvas.Line(21, x + w - 3, y + 3, x + w - 3, y + 3);
    }
}

// Raised or sunken frames: top-left edges, then from (x+1, y+h-1) right and up.
void DrawFrame(LookWidgetCanvas& canvas, int32_t firstCode, int32_t secondCode, const LookBox& b) {
    canvas.TopLeft(firstCode, b);
    canvas.BentLine(secondCode, b.x + 1, b.y + b.h - 1, b.w - 2, 0, 0, -(b.h - 2));
}

// The sort triangle of a list header button: four lines at the right, up or down.
void DrawSortTriangle(LookWidgetCanvas& canvas, bool up, const LookBox& b) {
    const int32_t r = b.x + b.w, t = b.y + (b.h - 4) / 2;
    for (int32_t row = 0; row < 4; ++row) {
        const int32_t half = up ? row : 3 - row;
        canvas.Line(21, r - 9 - half, t + row, r - 9 + half, t + row);
    }
}

// A list header button. The flags come through the extra argument; without one the button is
// drawn off: no sort triangle.
void DrawHeaderButton(LookWidgetCanvas& canvas, int32_t state, const LookBox& b,
                      const void* extra) {
    const int32_t x = b.x, y = b.y, w = b.w, h = b.h;
    canvas.Fill(17, b);
    if (state == kWidgetPressed) {
        canvas.Frame(21, b);
    } else {
        canvas.Line(20, x, y, x + w - 2, y);
        canvas.Line(20, x, y, x, y + h - 2);
        canvas.Line(22, x, y + h - 1, x + w - 1, y + h - 1);
        canvas.Line(22, x + w - 1, y, x + w - 1, y + h - 1);
        canvas.Line(21, x + 1, y + h - 2, x + w - 2, y + h - 2);
        canvas.Line(21, x + w - 2, y + 1, x + w - 2, y + h - 2);
    }
    uint32_t flags = 0;
    if (extra) std::memcpy(&flags, extra, sizeof flags);
    if (flags & kHeaderSortedAscending)
        DrawSortTriangle(canvas, true, b);
    else if (flags & kHeaderSortedDescending)
        DrawSortTriangle(canvas, false, b);
}

} // namespace

bool VWinLookHandler::DrawWidget(VPainter* painter, int32_t kind, int32_t state, int32_t left,
                                 int32_t top, int32_t width, int32_t height, const VString* text,
                                 void* extra) {
    if (!painter) return true;
    LookWidgetCanvas canvas(*painter, *this, ClassicLookFamily::kWindows);
    canvas.Begin();
    const LookBox b = LookBox::Of(left, top, width, height);
    if (canvas.DrawShared(kind, state, b, text)) return true;
    const bool pressed = state == kWidgetPressed;
    switch (kind) {
    case 12:
    case 13:
        DrawButton(canvas, GetButtonIcon(kind, state), state, b, text);
        return true;
    case 14:
        DrawGrip(canvas, b);
        return true;
    case 16:
        DrawFrame(canvas, pressed ? 0 : 20, pressed ? 10 : 21, b);
        return true;
    case 17:
        DrawFrame(canvas, pressed ? 10 : 21, pressed ? 0 : 20, b);
        return true;
    case 26:
    case 27:
    case 28:
    case 29:
    case 30:
        canvas.ArrowButton(state, b, GetArrowIcon(kind));
        return true;
    case 31:
        canvas.Fill(34, b);
        return true;
    case 32:
    case 34:
        // The field, with the arrow button inside its right end.
        DrawWidget(painter, 4, state, b.x, b.y, b.w, b.h, text, nullptr);
        return DrawWidget(painter, 30, state, b.x + b.w - b.h + 2, b.y + 2, b.h - 4, b.h - 4,
                          nullptr, nullptr);
    case 33:
    case 35:
        return DrawWidget(painter, 3, state, b.x, b.y, b.w, b.h, text, nullptr);
    case 39:
    case 40:
    case 41:
        DrawHeaderButton(canvas, state, b, extra);
        return true;
    case 44:
        canvas.HeaderCell(kind, state, b, text);
        return true;
    default:
        return DrawUnknownWidget(painter, left, top, width, height);
    }
}
