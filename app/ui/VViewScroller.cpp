/*
 * Arranges one scrolled view and up to two scroll bars, and turns scroll messages into movement of
 * both. ScrollBy asks the view how far it can go, moves the bars by that much and then either
 * draws at once or just shifts the content. Between the two burst messages a single painter, with
 * its clip and perhaps a buffer, is kept open and shared by every scroll step. While it is open
 * GetPainter hands it out and ReleasePainter does nothing, so EndBurst must run before the
 * scroller goes.
 */
#include "ui/VViewScroller.h"

#include <algorithm>
#include <climits>

#include "ui/VScrolledView.h"

namespace {

// Message parameters are pointer-sized; a distance beyond 32 bits is limited here, not cut to its
// low bits.
int32_t ParamValue(void* param) {
    return static_cast<int32_t>(std::clamp<intptr_t>(MessageValue(param), INT32_MIN, INT32_MAX));
}

} // namespace

VViewScroller::VViewScroller(VView* parent, bool verticalBar, bool horizontalBar, bool smallBars)
    : VView(parent), fSmallBars(smallBars ? 1 : 0) {
    SetHorizontalBar(horizontalBar, true);
    SetVerticalBar(verticalBar, true);
}

VViewScroller::~VViewScroller() {
    EndBurst();
}

// Clears the matching pointer when a child leaves, whoever removes it, so that Layout and ScrollBy
// do not use a frame that has gone.
void VViewScroller::RemoveChild(VFrame* child) {
    if (child && child == fScrolledView) fScrolledView = nullptr;
    if (child && child == fHorizontalBar) fHorizontalBar = nullptr;
    if (child && child == fVerticalBar) fVerticalBar = nullptr;
    VView::RemoveChild(child);
}

// Takes over the view and destroys the one it replaces; passing the view already held destroys
// nothing. The old pointer is kept in a local because RemoveChild may clear fScrolledView during
// the delete.
void VViewScroller::SetScrolledView(VScrolledView* view, bool relayout) {
    if (fScrolledView && fScrolledView != view) {
        VScrolledView* old = fScrolledView;
        old->PrepareToDie();
        delete old; // leaves the list, which forgets it
    }
    fScrolledView = view;
    if (view) view->SetParent(this);
    if (relayout) Layout(true);
}

VScrolledView* VViewScroller::GetScrolledView() {
    return fScrolledView;
}

void VViewScroller::SetSize(int32_t width, int32_t height, bool redraw) {
    // No redraw at this point: the children still have their old places, and Layout asks for the
    // drawing once they are set.
    VView::SetSize(width, height, false);
    Layout(redraw);
}

VScrollBar* VViewScroller::MadeBar(bool horizontal) {
    auto* bar = new VScrollBar(this, horizontal, fSmallBars != 0);
    // A bar the list of children could not take would be nobody's.
    if (bar && !TreeHolds(bar)) {
        delete bar;
        bar = nullptr;
    }
    return bar;
}

void VViewScroller::SetHorizontalBar(bool wanted, bool relayout) {
    if (wanted && !fHorizontalBar) {
        fHorizontalBar = MadeBar(true);
        // When no bar could be made, the wish flag and the layout stay as they were.
        if (!fHorizontalBar) return;
    } else if (!wanted && fHorizontalBar) {
        VScrollBar* bar = fHorizontalBar;
        bar->PrepareToDie();
        delete bar;
        fHorizontalBar = nullptr;
    }
    fWantsHorizontalBar = wanted ? 1 : 0;
    if (relayout) Layout(true);
}

void VViewScroller::SetVerticalBar(bool wanted, bool relayout) {
    if (wanted && !fVerticalBar) {
        fVerticalBar = MadeBar(false);
        if (!fVerticalBar) return;
    } else if (!wanted && fVerticalBar) {
        VScrollBar* bar = fVerticalBar;
        bar->PrepareToDie();
        delete bar;
        fVerticalBar = nullptr;
    }
    fWantsVerticalBar = wanted ? 1 : 0;
    if (relayout) Layout(true);
}

void VViewScroller::SetHorizontalBarScrollable(bool scrollable, int16_t mode) {
    if (fHorizontalBar) fHorizontalBar->SetScrollable(scrollable, mode);
}

void VViewScroller::SetVerticalBarScrollable(bool scrollable, int16_t mode) {
    if (fVerticalBar) fVerticalBar->SetScrollable(scrollable, mode);
}

void VViewScroller::PlaceBar(VScrollBar* bar, int32_t h, int32_t v, int32_t width, int32_t height,
                             int32_t value, int32_t maximum, int32_t page) {
    bar->SetPosition(h, v, false);
    bar->SetSize(width, height, false);
    // A maximum of 0 means there is nowhere to scroll, so the bar is only disabled. Otherwise the
    // value comes last, when the bar already has the page and range it belongs to.
    if (maximum != 0) {
        bar->SetScrollable(true, kInvalMark);
        bar->SetPageSize(page, kInvalMark);
        bar->SetMaximum(maximum, kInvalMark);
        bar->SetValue(value, kInvalMark);
    } else {
        bar->SetScrollable(false, kInvalMark);
    }
}

void VViewScroller::Layout(bool redraw) {
    if (!fScrolledView) return;
    const int32_t hH = fHorizontalBar ? fHorizontalBar->GetHeight() : 0;
    const int32_t vW = fVerticalBar ? fVerticalBar->GetWidth() : 0;
    // With fWidth 200, fHeight 100 and only a vertical bar 16 wide at the grow corner, the view
    // gets 184 x 100 and the bar is 100 - 16 = 84 high. With a horizontal bar of 16 as well,
    // corner is 0, the view is 84 high and the vertical bar 85, overlapping the other by one.
    fAtGrowCorner = IsAtGrowCorner() ? 1 : 0;
    // A single bar leaves the grow box its square.
    const int32_t corner = fAtGrowCorner && ((hH == 0) != (vW == 0)) ? std::max(hH, vW) : 0;
    const int32_t w = std::max(0, fWidth - vW);
    const int32_t h = std::max(0, fHeight - hH);
    fScrolledView->SetPosition(0, 0, false);
    fScrolledView->SetSize(w, h, false);
    int32_t value = 0, maximum = 0, page = 0;
    // The bar state is asked for only now, when the view has its final size. The pointers are
    // tested again because the calls into the view may have led to a child being removed.
    if (fVerticalBar && fScrolledView) {
        fScrolledView->GetVerticalBarState(value, maximum, page);
        PlaceBar(fVerticalBar, w, 0, vW, h + (fHorizontalBar ? 1 : 0) - corner, value, maximum,
                 page);
    }
    if (fHorizontalBar && fScrolledView) {
        fScrolledView->GetHorizontalBarState(value, maximum, page);
        PlaceBar(fHorizontalBar, 0, h, w + (fVerticalBar ? 1 : 0) - corner, hH, value, maximum,
                 page);
    }
    if (IsVisible()) Invalidate(redraw ? kInvalMark : kInvalNothing);
}

void VViewScroller::DrawBackground(VPainter& painter) {
    painter.SetFillColorFromLook(kLookColorScrollerFill);
    painter.SetFillPattern(kPatternBlack);
    painter.PaintRect(0, 0, fWidth, fHeight);
    if ((fHorizontalBar || fVerticalBar) && fAtGrowCorner)
        SendMessage(this, kMsgDrawGrowBox, &painter);
}

int32_t VViewScroller::SendMessage(VFrame* sender, int32_t message, void* param) {
    if (!fParent) return 0;
    switch (message) {
    case kMsgScrollHorizontal:
        ScrollBy(ParamValue(param), 0, kInvalDrawNow);
        return 1;
    case kMsgScrollVertical:
        ScrollBy(0, ParamValue(param), kInvalDrawNow);
        return 1;
    case kMsgScrollBoth: {
        // Two signed 16-bit distances share one value, horizontal in the upper half: 0x0005FFF2
        // scrolls by 5 and -14.
        const auto both = static_cast<uint32_t>(MessageValue(param));
        ScrollBy(static_cast<int16_t>(both >> 16), static_cast<int16_t>(both & 0xFFFF),
                 kInvalDrawNow);
        return 1;
    }
    case kMsgLayOutAgain:
        Layout(MessageValue(param) != 0);
        return 1;
    case kMsgScrollBurstBegins:
        BeginBurst();
        return 1;
    case kMsgScrollBurstEnds:
        EndBurst();
        return 1;
    default:
        return VView::SendMessage(sender, message, param);
    }
}

// Bursts do not nest: a second begin changes nothing, and the first end closes the burst. Without
// a painter no burst starts, and scrolling then draws step by step.
void VViewScroller::BeginBurst() {
    if (fBurstPainter) return;
    VPainter* painter = VView::GetPainter();
    if (!painter) return;
    fBurstPainter = painter;
    painter->PushClip(false);
    painter->ClipToFrame(this, nullptr, true);
    fBurstBuffered = painter->BeginBuffered(this) == -1 ? 1 : 0;
    // The offset is recorded because later steps measure their drift from it.
    fBurstOffsetLeft = painter->GetOffsetLeft();
    fBurstOffsetTop = painter->GetOffsetTop();
}

// Brings the painter back to the recorded offset by pushing the difference: recorded (10, 20) and
// now (10, 34) pushes (0, -14).
void VViewScroller::RestoreBurstOffset() {
    if (!fBurstPainter) return;
    const int32_t dh = fBurstOffsetLeft - fBurstPainter->GetOffsetLeft();
    const int32_t dv = fBurstOffsetTop - fBurstPainter->GetOffsetTop();
    // The frames that took the painter during the burst left their offsets on it.
    if (dh != 0 || dv != 0) fBurstPainter->PushOffset(dh, dv);
}

// Undoes BeginBurst in reverse, the buffer before the clip and the painter last. Does nothing
// outside a burst, so the destructor and PrepareToDie can both call it.
void VViewScroller::EndBurst() {
    VPainter* painter = fBurstPainter;
    if (!painter) return;
    RestoreBurstOffset();
    if (fBurstBuffered) painter->EndBuffered(false);
    painter->PopClip();
    fBurstPainter = nullptr;
    fBurstBuffered = 0;
    VView::ReleasePainter();
}

VPainter* VViewScroller::GetPainter() {
    if (!fBurstPainter) return VView::GetPainter();
    RestoreBurstOffset();
    fBurstPainter->SetLook(fLook);
    return fBurstPainter;
}

void VViewScroller::ReleasePainter() {
    if (!fBurstPainter) VView::ReleasePainter();
}

// The burst is closed first, while the children it may have drawn still exist.
void VViewScroller::PrepareToDie() {
    EndBurst();
    VView::PrepareToDie();
}

// The bars move by the distance the view grants, not the one requested, which keeps them in step
// with the content. They are not drawn here; in the draw-now mode DrawScroll paints them with the
// rest.
void VViewScroller::ScrollBy(int32_t dh, int32_t dv, int16_t mode) {
    if (!fScrolledView) return;
    const int32_t a = fScrolledView->ComputeHorizontalScroll(dh);
    if (fHorizontalBar && a != 0)
        fHorizontalBar->SetValue(fHorizontalBar->GetValue() + a, kInvalNothing);
    const int32_t b = fScrolledView->ComputeVerticalScroll(dv);
    if (fVerticalBar && b != 0) fVerticalBar->SetValue(fVerticalBar->GetValue() + b, kInvalNothing);
    if (mode == kInvalDrawNow)
        DrawScroll(a, b);
    else
        ShiftContent(a, b);
}

void VViewScroller::DrawScroll(int32_t dh, int32_t dv) {
    VPainter* painter = fBurstPainter;
    bool buffered = fBurstBuffered != 0;
    // In a burst the clip and buffer are already in place, so only the offset needs care; a single
    // scroll sets up its own and gives them back at the end.
    if (painter) {
        RestoreBurstOffset();
    } else {
        painter = VView::GetPainter();
        if (!painter) {
            // Nothing can draw now: the move shows at the next update.
            ShiftContent(dh, dv);
            Invalidate(kInvalMark);
            return;
        }
        painter->PushClip(false);
        VRegion clip;
        GetClipRegion(clip);
        painter->ClipToRegion(&clip, true);
        buffered = painter->BeginBuffered(this) == -1;
    }
    const bool burst = painter == fBurstPainter;
    if (fRedrawChildrenOnScroll) {
        DrawScrollIncrementally(*painter, dh, dv, buffered);
    } else {
        // The content moves before the drawing, so that Draw paints it at its new place.
        ShiftContent(dh, dv);
        Draw(*painter);
        if (buffered) painter->EndBuffered(burst);
    }
    if (!burst) {
        painter->PopClip();
        VView::ReleasePainter();
    }
}

// Marks the visible children, lets the content scroll, then draws whichever children still carry
// the mark. A child whose mark was cleared during the scroll is not drawn twice.
void VViewScroller::DrawScrollIncrementally(VPainter& painter, int32_t dh, int32_t dv,
                                            bool buffered) {
    const bool burst = &painter == fBurstPainter;
    for (int32_t i = 1; i <= CountChildren(); ++i)
        if (VFrame* child = GetChild(i); child && child->IsVisible()) child->SetRedrawMark(true);
    painter.SetLook(fLook);
    DrawScrolledContent(painter, dh, dv);
    VRegion update;
    for (int32_t i = 1; i <= CountChildren(); ++i) {
        VFrame* child = GetChild(i);
        if (!child || !child->GetRedrawMark() || !child->IsVisible()) continue;
        int32_t h = 0, v = 0;
        child->GetPosition(h, v);
        painter.PushOffset(h, v);
        child->Draw(painter);
        painter.PopOffset();
        child->SetRedrawMark(false);
        update.UnionXYWH(h, v, child->GetWidth(), child->GetHeight());
    }
    // Without a buffer everything is already on screen. With one, just the union of the redrawn
    // children is passed on; if there were none, a single scroll drops the buffer and a burst
    // keeps it for EndBurst.
    if (!buffered || !painter.IsBuffered()) return;
    if (!update.IsEmpty())
        painter.EndBufferedRegion(&update, burst);
    else if (!burst)
        painter.DisposeBuffer();
}

void VViewScroller::DrawScrolledContent(VPainter& painter, int32_t dh, int32_t dv) {
    if (!fScrolledView) return;
    int32_t h = 0, v = 0;
    fScrolledView->GetPosition(h, v);
    painter.PushOffset(static_cast<int32_t>(int64_t{h} - fScrolledView->GetScrollH() - dh),
                       static_cast<int32_t>(int64_t{v} - fScrolledView->GetScrollV() - dv));
    fScrolledView->ScrollContentDrawn(painter, dh, dv);
    painter.PopOffset();
}

void VViewScroller::ShiftContent(int32_t dh, int32_t dv) {
    if (fScrolledView) fScrolledView->ShiftScrollPosition(dh, dv);
}

// During a burst the child is drawn through the shared painter, in the scroller's coordinates, and
// only its rectangle of the buffer is passed on. Outside one, the child's own invalidation does
// the drawing.
void VViewScroller::DrawChildNow(VFrame* child) {
    if (!child) return;
    if (!fBurstPainter) {
        child->Invalidate(kInvalDrawNow);
        return;
    }
    RestoreBurstOffset();
    int32_t h = 0, v = 0;
    child->GetPosition(h, v);
    fBurstPainter->SetLook(child->GetLook());
    fBurstPainter->PushOffset(h, v);
    fBurstPainter->PushClip(false);
    fBurstPainter->ClipToFrame(child, nullptr, true);
    child->Draw(*fBurstPainter);
    fBurstPainter->PopClip();
    fBurstPainter->PopOffset();
    if (fBurstBuffered)
        fBurstPainter->EndBufferedRect(VRect(h, v, child->GetWidth(), child->GetHeight()), true);
}
