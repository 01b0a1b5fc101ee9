// The classic Mac look's widget drawing, above the painter it draws through.
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "drawing/frameworklooks/LookWidgetCanvas.h"
#include "drawing/frameworklooks/VMacLookHandler.h"
#include "drawing/painters/VPainter.h"
#include "toolbox/core/VString.h"

namespace {

constexpr int32_t kBoxSide = 12;
constexpr int32_t kGripStep = 5;

bool OneOf(int32_t state, int32_t a, int32_t b, int32_t c) {
    return state == a || state == b || state == c;
}

// Check boxes and radio buttons alike: a 12 x 12 box, crossed when on, grey when mixed.
void DrawButton(LookWidgetCanvas& canvas, int32_t state, const LookBox& b, const VString* text) {
    const bool mixed = OneOf(state, kWidgetMixed, kWidgetPressedMixed, kWidgetDisabledMixed);
    const bool disabled = OneOf(state, kWidgetDisabled, kWidgetDisabledOn, kWidgetDisabledMixed);
    const LookBox box{b.x + 4, b.y + (b.h - kBoxSide) / 2, kBoxSide, kBoxSide};
    canvas.FillAndFrame(mixed ? 3 : 0, disabled ? 29 : 10, box);
    if (OneOf(state, kWidgetOn, kWidgetPressedOn, kWidgetDisabledOn)) {
        canvas.Line(disabled ? 29 : 10, box.x, box.y, b.x + 16, box.y + kBoxSide);
        canvas.Line(disabled ? 29 : 10, box.x, box.y + kBoxSide, b.x + 16, box.y);
    }
    if (!HasLookText(text)) return;
    canvas.Font(2);
    canvas.Text(*text, disabled ? 29 : 25, false, {b.x + 20, b.y, b.w - 20, b.h});
}

// Diagonal hatching every 5 pixels, dark lines then light ones beside them. Only the lines
// that can meet the port's 16-bit plane are drawn, so that a huge rectangle costs no more than
// the plane.
void DrawGrip(LookWidgetCanvas& canvas, const LookBox& b) {
    const VPainter& painter = canvas.Painter();
    // The line from (i, y) to (i - h, y + h) keeps i + y constant; it meets the plane only for
    // i within these bounds.
    const int64_t first =
        int64_t{-32768} * 2 - painter.GetOffsetLeft() - painter.GetOffsetTop() - b.y;
    const int64_t last =
        int64_t{32767} * 2 - painter.GetOffsetLeft() - painter.GetOffsetTop() - b.y;
    const int64_t end = std::min<int64_t>(int64_t{b.x} + b.w + b.h, last + 1);
    for (const auto& [code, start] : {std::pair{21, b.x - 2}, std::pair{20, b.x - 1}}) {
        int64_t i = start;
        if (i < first) i += (first - i) / kGripStep * kGripStep;
        for (; i < end; i += kGripStep)
            canvas.Line(code, static_cast<int32_t>(i), b.y, static_cast<int32_t>(i - b.h),
                        b.y + b.h);
    }
}

} // namespace

bool VMacLookHandler::DrawWidget(VPainter* painter, int32_t kind, int32_t state, int32_t left,
                                 int32_t top, int32_t width, int32_t height, const VString* text,
                                 void*) {
    if (!painter) return true;
    LookWidgetCanvas canvas(*painter, *this, ClassicLookFamily::kMac);
    canvas.Begin();
    const LookBox b = LookBox::Of(left, top, width, height);
    if (canvas.DrawShared(kind, state, b, text)) return true;
    switch (kind) {
    case 12:
    case 13:
        DrawButton(canvas, state, b, text);
        return true;
    case 14:
        DrawGrip(canvas, b);
        return true;
    case 16:
        canvas.TopLeft(20, b);
        canvas.BottomRight(21, b);
        return true;
    case 17:
        canvas.TopLeft(21, b);
        canvas.BottomRight(20, b);
        return true;
    case 26:
    case 27:
    case 28:
    case 29:
    case 30:
        canvas.ArrowButton(state, b, GetArrowIcon(kind));
        return true;
    case 31:
        canvas.Fill(7, b);
        return true;
    case 32:
        // White and framed, with a shadow right and below.
        canvas.FillAndFrame(0, 10, {b.x, b.y, b.w - 1, b.h - 1});
        canvas.Line(10, b.x + 2, b.y + b.h - 1, b.x + b.w, b.y + b.h - 1);
        canvas.Line(10, b.x + b.w - 1, b.y + 2, b.x + b.w - 1, b.y + b.h);
        return true;
    case 33:
        return DrawWidget(painter, 6, state, b.x, b.y, b.w - b.h, b.h, text, nullptr);
    case 34:
        DrawWidget(painter, 4, state, b.x, b.y, b.w - b.h - 6, b.h, text, nullptr);
        return DrawWidget(painter, 32, state, b.x + b.w - b.h - 6, b.y, b.h, b.h, text, nullptr);
    case 35:
        return DrawWidget(painter, 6, state, b.x, b.y, b.w - b.h - 6, b.h, text, nullptr);
    default:
        return DrawUnknownWidget(painter, left, top, width, height);
    }
}
