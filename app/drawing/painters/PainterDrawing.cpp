// The painter's lines, rectangles, regions, scrolling, clipping, visibility tests, look widgets
// and the grow icon.
#include <kzmac/MacWindows.h>

#include <algorithm>
#include <cmath>

#include "drawing/painters/VPainter.h"
#include "toolbox/core/VString.h"

namespace {

// Callers add offsets and sizes in 64 bits and narrow only here, so that a far-off coordinate
// sticks at the limit instead of wrapping to the other side.
int16_t Clamp(int64_t value) {
    return ClampToQDCoord(value);
}

// The pen side a line of the width is stroked with.
int64_t StrokeSide(double width) {
    // Rounds nearly every fraction up: 1.0 gives 1 and 1.5 gives 2, while 0.005 gives 0. The
    // negated test below also turns a NaN into 0 before it could reach the integer cast.
    const double side = std::trunc(width + 0.99);
    if (!(side > 0)) return 0;
    return side > 32767 ? 32767 : static_cast<int64_t>(side);
}

// Moves a region by a 32-bit amount in steps QuickDraw takes.
void MoveRegion(RgnHandle rgn, int64_t dh, int64_t dv) {
    // OffsetRgn takes 16-bit amounts, so a move of 40000 is made as 32767 and then 7233. When one
    // direction is finished first, its remaining steps are 0.
    while (dh != 0 || dv != 0) {
        const int64_t sh = std::clamp<int64_t>(dh, -32767, 32767);
        const int64_t sv = std::clamp<int64_t>(dv, -32767, 32767);
        OffsetRgn(rgn, static_cast<int16_t>(sh), static_cast<int16_t>(sv));
        dh -= sh;
        dv -= sv;
    }
}

} // namespace

// Adds the painter's offsets to get port coordinates. Each edge is clamped separately, so a
// rectangle reaching past the coordinate range keeps its near edges where they belong.
Rect VPainter::ToPortRect(int32_t h, int32_t v, int32_t width, int32_t height) const {
    const int64_t left = int64_t{h} + fOffsetLeft;
    const int64_t top = int64_t{v} + fOffsetTop;
    return Rect{Clamp(top), Clamp(left), Clamp(top + height), Clamp(left + width)};
}

// QuickDraw's pen hangs to the right of and below its point, so a thick line would lie off its
// path and run past its end. The line is shifted back by half the pen, and its right or lower end
// is pulled in by the pen's side less one. With side 3, a line from (10, 0) to (10, 20) becomes
// (9, 0) to (9, 18) and covers columns 9 to 11 and rows 0 to 20.
void VPainter::AdjustLineEnds(int64_t* ha, int64_t* va, int64_t* hb, int64_t* vb) const {
    const int64_t w = StrokeSide(fLineWidth);
    if (w <= 1) return;
    const int64_t half = w / 2;
    if (*ha == *hb) {
        *ha -= half;
        *hb -= half;
        // The lower end is the one pulled in, whichever end the caller gave first.
        if (*vb >= *va)
            *vb -= w - 1;
        else
            *va -= w - 1;
        return;
    }
    if (*va == *vb) {
        *va -= half;
        *vb -= half;
        if (*hb >= *ha)
            *hb -= w - 1;
        else
            *ha -= w - 1;
        return;
    }
    // A slanted line is corrected as a mostly horizontal one, a mostly vertical one, or both. With
    // dx 30 and dy 10 only the first block applies; with 10 and 10 both do. The distances are
    // taken before either block changes the ends, so the second test still sees the original
    // slope.
    const int64_t dx = std::llabs(*hb - *ha);
    const int64_t dy = std::llabs(*vb - *va);
    if (dx >= dy / 2) {
        *va -= half;
        *vb -= half;
        if (*hb >= *ha)
            *hb -= w - 1;
        else
            *ha -= w - 1;
    }
    if (dy >= dx / 2) {
        *ha -= half;
        *hb -= half;
        if (*vb >= *va)
            *vb -= w - 1;
        else
            *va -= w - 1;
    }
}

// Expects port coordinates with the offsets already added. The ends are adjusted before they are
// clamped, so the correction itself cannot overflow.
void VPainter::StrokeLineInPort(int64_t ha, int64_t va, int64_t hb, int64_t vb) {
    AdjustLineEnds(&ha, &va, &hb, &vb);
    MoveTo(Clamp(ha), Clamp(va));
    LineTo(Clamp(hb), Clamp(vb));
}

// The port is made current before the line state is applied, because QuickDraw's pen calls work on
// whichever port is current. The other drawing methods keep the same order.
void VPainter::DrawLine(int32_t ha, int32_t va, int32_t hb, int32_t vb) {
    if (!MakeDrawingPortCurrent()) return;
    ApplyLineState();
    StrokeLineInPort(int64_t{ha} + fOffsetLeft, int64_t{va} + fOffsetTop, int64_t{hb} + fOffsetLeft,
                     int64_t{vb} + fOffsetTop);
}

void VPainter::DrawLineBy(int32_t h, int32_t v, int32_t dh, int32_t dv) {
    if (!MakeDrawingPortCurrent()) return;
    ApplyLineState();
    const int64_t ha = int64_t{h} + fOffsetLeft, va = int64_t{v} + fOffsetTop;
    StrokeLineInPort(ha, va, ha + dh, va + dv);
}

// The second leg is relative to the end of the first. From (0, 9) with (8, 0) and then (0, -8),
// the lines run to (8, 9) and on to (8, 1). Each leg starts from the unadjusted corner and gets
// its own pen correction.
void VPainter::DrawBentLine(int32_t h, int32_t v, int32_t dha, int32_t dva, int32_t dhb,
                            int32_t dvb) {
    if (!MakeDrawingPortCurrent()) return;
    ApplyLineState();
    const int64_t ha = int64_t{h} + fOffsetLeft, va = int64_t{v} + fOffsetTop;
    StrokeLineInPort(ha, va, ha + dha, va + dva);
    StrokeLineInPort(ha + dha, va + dva, ha + dha + dhb, va + dva + dvb);
}

void VPainter::PaintRect(int32_t h, int32_t v, int32_t width, int32_t height) {
    if (!MakeDrawingPortCurrent()) return;
    const Rect r = ToPortRect(h, v, width, height);
    ApplyFillState();
    ::PaintRect(&r);
}
void VPainter::PaintRect(const VRect& rect) {
    PaintRect(rect.GetLeft(), rect.GetTop(), rect.GetWidth(), rect.GetHeight());
}

void VPainter::FrameRect(int32_t h, int32_t v, int32_t width, int32_t height) {
    if (!MakeDrawingPortCurrent()) return;
    const Rect r = ToPortRect(h, v, width, height);
    ApplyLineState();
    ::FrameRect(&r);
}
void VPainter::FrameRect(const VRect& rect) {
    FrameRect(rect.GetLeft(), rect.GetTop(), rect.GetWidth(), rect.GetHeight());
}

// The frame goes on after the fill because both cover the rectangle's edge pixels; in the other
// order the fill would hide the frame.
void VPainter::PaintFrameRect(int32_t h, int32_t v, int32_t width, int32_t height) {
    if (!MakeDrawingPortCurrent()) return;
    const Rect r = ToPortRect(h, v, width, height);
    ApplyFillState();
    ::PaintRect(&r);
    ApplyLineState();
    ::FrameRect(&r);
}
void VPainter::PaintFrameRect(const VRect& rect) {
    PaintFrameRect(rect.GetLeft(), rect.GetTop(), rect.GetWidth(), rect.GetHeight());
}

void VPainter::EraseRect(int32_t h, int32_t v, int32_t width, int32_t height) {
    if (!MakeDrawingPortCurrent()) return;
    const Rect r = ToPortRect(h, v, width, height);
    ApplyEraseState();
    ::EraseRect(&r);
    // Undoes what ApplyEraseState set up for the erase, so the two calls must stay paired.
    RestoreAfterErase();
}
void VPainter::EraseRect(const VRect& rect) {
    EraseRect(rect.GetLeft(), rect.GetTop(), rect.GetWidth(), rect.GetHeight());
}

void VPainter::FrameRegion(VRegion* region) {
    if (!region || !MakeDrawingPortCurrent()) return;
    ApplyLineState();
    RgnHandle rgn = region->GetRgn(false);
    // The handle is moved in place rather than copied, so the move has to be undone after drawing,
    // or the offset would add up with each call.
    MoveRegion(rgn, fOffsetLeft, fOffsetTop);
    FrameRgn(rgn);
    MoveRegion(rgn, -int64_t{fOffsetLeft}, -int64_t{fOffsetTop});
}

void VPainter::InvertRegion(VRegion* region) {
    if (!region || !MakeDrawingPortCurrent()) return;
    const uint8_t mode = LMGetHiliteMode();
    // With this bit cleared, QuickDraw's next inversion swaps the background colour with the
    // user's highlight colour instead of inverting every bit. The full mode byte is put back
    // afterwards.
    LMSetHiliteMode(static_cast<uint8_t>(mode & ~(1u << kHiliteBit)));
    RGBColor back{}, fore{};
    ::GetBackColor(&back);
    ::GetForeColor(&fore);
    // Highlighting swaps pixels of the background colour, so white is set here to make the white
    // pixels take the highlight. The port's own colours were read first and return at the end.
    BackColor(whiteColor);
    ForeColor(blackColor);
    RgnHandle rgn = region->GetRgn(false);
    MoveRegion(rgn, fOffsetLeft, fOffsetTop);
    InvertRgn(rgn);
    MoveRegion(rgn, -int64_t{fOffsetLeft}, -int64_t{fOffsetTop});
    LMSetHiliteMode(mode);
    RGBBackColor(&back);
    RGBForeColor(&fore);
}

void VPainter::ScrollRect(const VRect& rect, int32_t dh, int32_t dv) {
    if (!MakeDrawingPortCurrent()) return;
    int64_t left = int64_t{rect.GetLeft()} + fOffsetLeft;
    int64_t top = int64_t{rect.GetTop()} + fOffsetTop;
    int64_t right = left + rect.GetWidth();
    int64_t bottom = top + rect.GetHeight();
    // Widened toward the move, so that it covers where the pixels go.
    if (dh > 0)
        right += dh;
    else
        left += dh;
    if (dv > 0)
        bottom += dv;
    else
        top += dv;
    // A rectangle from 0 to 100 scrolled right by 10 becomes 0 to 110 here. Without the widening,
    // the pixels moved past its old edge would be cut off.
    const Rect r{Clamp(top), Clamp(left), Clamp(bottom), Clamp(right)};
    // Receives the area the scroll uncovers and is then dropped, so the caller is not told what to
    // redraw.
    RgnHandle update = NewRgn();
    ::ScrollRect(&r, Clamp(dh), Clamp(dv), update);
    if (update) DisposeRgn(update);
}

// The shape stays the caller's: SetClip copies it into the port, so it may be disposed of right
// after. If the scratch region for an intersection cannot be made, the clip is left as it was.
void VPainter::SetPortClip(RgnHandle shape, bool intersect) {
    if (!shape) return;
    if (!intersect) {
        SetClip(shape);
        return;
    }
    RgnHandle current = NewRgn();
    if (!current) return;
    GetClip(current);
    SectRgn(current, shape, current);
    SetClip(current);
    DisposeRgn(current);
}

void VPainter::ClipToRect(const VRect& rect, bool intersect) {
    if (!MakeDrawingPortCurrent()) return;
    const Rect r = ToPortRect(rect.GetLeft(), rect.GetTop(), rect.GetWidth(), rect.GetHeight());
    RgnHandle shape = NewRgn();
    if (!shape) return;
    RectRgn(shape, &r);
    SetPortClip(shape, intersect);
    DisposeRgn(shape);
}

// Works from the frame's window origin less the buffer's origin, not from the painter's offsets.
// An inner rectangle is in the view's scrolled content: with origin 100, buffer origin 20, inner
// left 30 and scroll 50, its left edge lands at 60. It is not cut to the frame's own bounds.
void VPainter::ClipToFrame(const IPainterFrame* frame, const VRect* inner, bool intersect) {
    if (!frame || !MakeDrawingPortCurrent()) return;
    int32_t h = 0, v = 0, bh = 0, bv = 0;
    frame->GetWindowOrigin(&h, &v);
    GetBufferOrigin(&bh, &bv);
    int64_t left = 0, top = 0, right = 0, bottom = 0;
    if (inner) {
        int32_t sh = 0, sv = 0;
        if (frame->IsScrolledView()) frame->GetScrollPosition(&sh, &sv);
        left = int64_t{h} + inner->GetLeft() - sh - bh;
        top = int64_t{v} + inner->GetTop() - sv - bv;
        right = left + inner->GetWidth();
        bottom = top + inner->GetHeight();
    } else {
        left = int64_t{h} - bh;
        top = int64_t{v} - bv;
        right = left + frame->GetFrameWidth();
        bottom = top + frame->GetFrameHeight();
    }
    const Rect r{Clamp(top), Clamp(left), Clamp(bottom), Clamp(right)};
    RgnHandle shape = NewRgn();
    if (!shape) return;
    RectRgn(shape, &r);
    SetPortClip(shape, intersect);
    DisposeRgn(shape);
}

// Takes the region as it stands, already in port coordinates; ClipToOffsetRegion is the one that
// adds the painter's offsets.
void VPainter::ClipToRegion(VRegion* region, bool intersect) {
    if (!region || !MakeDrawingPortCurrent()) return;
    SetPortClip(region->GetRgn(false), intersect);
}

void VPainter::ClipToOffsetRegion(const VRegion* region, bool intersect) {
    if (!region || !MakeDrawingPortCurrent()) return;
    // The region is const and MoveRegion changes its handle in place, so a copy is moved instead.
    // It can go at the end because the port keeps its own clip.
    VRegion copy(*region);
    RgnHandle rgn = copy.GetRgn(false);
    MoveRegion(rgn, fOffsetLeft, fOffsetTop);
    SetPortClip(rgn, intersect);
}

// Whether the port rectangle meets the port's clip.
static bool MeetsClip(CGrafPtr port, const Rect& r) {
    if (!port || !IsValidPort(port)) return false;
    RgnHandle clip = NewRgn();
    if (!clip) return false;
    GetPortClipRegion(port, clip);
    const bool meets = RectInRgn(&r, clip);
    DisposeRgn(clip);
    return meets;
}

// Reads the clip from the drawing port itself, so the current port is left alone. With no valid
// port the answer is that nothing is visible.
bool VPainter::IsRectVisible(const VRect& rect) const {
    return MeetsClip(fDrawingPort,
                     ToPortRect(rect.GetLeft(), rect.GetTop(), rect.GetWidth(), rect.GetHeight()));
}

bool VPainter::IsFrameVisible(const IPainterFrame* frame) const {
    if (!frame) return false;
    int32_t h = 0, v = 0, bh = 0, bv = 0;
    frame->GetWindowOrigin(&h, &v);
    GetBufferOrigin(&bh, &bv);
    // Placed as in ClipToFrame, by window and buffer origins, without the painter's offsets.
    const int64_t left = int64_t{h} - bh, top = int64_t{v} - bv;
    const Rect r{Clamp(top), Clamp(left), Clamp(top + frame->GetFrameHeight()),
                 Clamp(left + frame->GetFrameWidth())};
    return MeetsClip(fDrawingPort, r);
}

void VPainter::DrawLookWidget(int32_t kind, int32_t state, int32_t h, int32_t v, int32_t width,
                              int32_t height, const VString* label, void* extra) {
    if (!fDrawingPort) return;
    VLookHandler* handler = GetLookHandler();
    // A handler of the painter's own wins over the one for its look. When there is neither, or
    // DrawWidget returns false, the plain box below is drawn.
    if (!handler) handler = GetPainterLookHandler(GetLook());
    if (handler && handler->DrawWidget(this, kind, state, h, v, width, height, label, extra))
        return;
    // This fallback sets the painter's fill and line colours, and the text colour if there is a
    // label, and does not put them back.
    SetFillColor(GetLookColor(kLookColorBackground));
    SetLineColor(GetLookColor(kLookColorForeground));
    PaintFrameRect(h, v, width, height);
    if (label) {
        SetTextColor(GetLookColor(kLookColorForeground));
        DrawTextBox(*label, 0, 1, h, v, width, height, false);
    }
}

void VPainter::DrawGrowIcon() {
    if (IsBuffered()) {
        // A buffered painter only records the request here and draws nothing in this call.
        fGrowIconPending = true;
        return;
    }
    if (!MakeDrawingPortCurrent()) return;
    RgnHandle saved = NewRgn();
    if (!saved) return;
    GetClip(saved);
    Rect bounds{};
    GetPortBounds(fDrawingPort, &bounds);
    const Rect clip{bounds.top, bounds.left, Clamp(int32_t{bounds.bottom} - kGrowIconSize),
                    Clamp(int32_t{bounds.right} - kGrowIconSize)};
    ClipRect(&clip);
    ::DrawGrowIcon(GetWindowFromPort(fAttachedPort));
    SetClip(saved);
    DisposeRgn(saved);
}
