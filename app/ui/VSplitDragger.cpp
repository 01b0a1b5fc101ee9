/*
 * Tracks a split bar drag with two positions: one follows the mouse without limits, the other is
 * held between them and places the outline. The outline is drawn by inversion, so calls to
 * DrawOutline must pair up, one to show it and one at the same place to erase it. GetMovement
 * reads the mouse points alone and may exceed what the outline shows.
 */
#include "ui/VSplitDragger.h"

#include <algorithm>
#include <climits>

#include "ui/VFrame.h"

VSplitDragger::VSplitDragger(VFrame* source, const VClic& click, int32_t start, int32_t minimum,
                             int32_t maximum, bool horizontal)
    : VDragger(source, click), fHorizontal(horizontal ? 1 : 0), fStart(start), fCurrent(start),
      fAccumulated(start), fMinimum(minimum), fMaximum(std::max(minimum, maximum)) {
    const int32_t width = source ? source->GetWidth() : 0;
    const int32_t height = source ? source->GetHeight() : 0;
    fOutline = horizontal ? VRect(0, start, width, kSplitOutlineThickness)
                          : VRect(start, 0, kSplitOutlineThickness, height);
    // The framework follows the mouse itself, with this outline.
    SetDragKind(kDragKindMouse);
}

VSplitDragger::~VSplitDragger() = default;

void VSplitDragger::BeginDrag(DragDropInfo&) {}

void VSplitDragger::EndDrag(VFrame*, DragDropInfo&) {}

void VSplitDragger::ShowFeedback(bool) {
    DrawOutline();
}

void VSplitDragger::DragMoved(VFrame*, VFrame*, int32_t dh, int32_t dv, DragDropInfo&) {
    const int32_t d = fHorizontal ? dv : dh;
    // Added up before any return, so the outline waits for the mouse at a limit. With a maximum of
    // 200 and the outline at 190, +30 gives 220 and shows 200; -10 gives 210 and changes nothing;
    // -20 more gives 190 and moves it.
    fAccumulated =
        static_cast<int32_t>(std::clamp<int64_t>(int64_t{fAccumulated} + d, INT32_MIN, INT32_MAX));
    if ((fCurrent <= fMinimum && d < 0) || (fCurrent >= fMaximum && d > 0)) return;
    const int32_t moved = fAccumulated < fMinimum ? fMinimum : std::min(fAccumulated, fMaximum);
    if (moved == fCurrent) return;
    // Erases the old outline, so it must run before fOutline moves.
    DrawOutline();
    fCurrent = moved;
    if (fHorizontal)
        fOutline.SetPosTo(0, moved);
    else
        fOutline.SetPosTo(moved, 0);
    DrawOutline();
}

int32_t VSplitDragger::GetMovement() const {
    // Both in screen coordinates, whatever frame the mouse is over.
    VPoint source, current;
    GetSourcePoint(source, kDragPointScreen);
    GetCurrentPoint(current, kDragPointScreen);
    const int64_t d = fHorizontal ? int64_t{current.GetY()} - source.GetY()
                                  : int64_t{current.GetX()} - source.GetX();
    return static_cast<int32_t>(std::clamp<int64_t>(d, INT32_MIN, INT32_MAX));
}

void VSplitDragger::DrawOutline() {
    VFrame* source = GetSourceFrame();
    if (!source) return;
    VPainter* painter = source->GetPainter();
    if (!painter) return;
    painter->SetFillColorFromLook(kSplitOutlineColor);
    painter->SetFillPattern(kSplitOutlinePattern);
    painter->SetPenMode(kSplitOutlineMode);
    painter->PaintRect(fOutline.GetLeft(), fOutline.GetTop(), fOutline.GetWidth(),
                       fOutline.GetHeight());
    // Puts pattern and mode back before the source's painter is released.
    painter->SetFillPattern(kPatternBlack);
    painter->SetPenMode(kModeCopy);
    source->ReleasePainter();
}
