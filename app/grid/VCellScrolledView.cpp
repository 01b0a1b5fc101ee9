/*
 * Gives a cell view's scrolled view its drawing stamp, finds its role in the pane, and turns
 * scrolls and wheel turns into drawing or messages. The role is worked out anew by comparing the
 * view with the pane's content and accessory views, so there is no stored copy to keep in step.
 * Both drawing paths advance the stamp before DrawCells: DrawBackground draws under the painter's
 * clip, ScrollContentDrawn draws just the part that a scroll uncovered.
 */
#include "grid/VCellScrolledView.h"
#include "grid/GridMath.h"

#include <algorithm>
#include <climits>

#include "ui/VClic.h"
#include "ui/VViewSplitter.h"

namespace {

// Counts down from kFirstDrawStamp, one per new view, so that no two views start alike.
int32_t gNextDrawStamp = kFirstDrawStamp;

} // namespace

// Hands out 1024, then 1023 and so on. At INT32_MIN it starts again from kFirstDrawStamp, since
// one less would overflow.
int32_t VCellScrolledView::NextDrawStamp() {
    const int32_t stamp = gNextDrawStamp;
    gNextDrawStamp = stamp == INT32_MIN ? kFirstDrawStamp : stamp - 1;
    return stamp;
}

void VCellScrolledView::ResetDrawStamps() {
    gNextDrawStamp = kFirstDrawStamp;
}

bool VCellScrolledView::DrawStampsAtStart() {
    return gNextDrawStamp == kFirstDrawStamp;
}

VCellScrolledView::VCellScrolledView(VSplittedPane* pane, VCellView* owner)
    : VScrolledView(pane), fOwner(owner), drawStamp(NextDrawStamp()) {}

VSplittedPane* VCellScrolledView::GetPane() const {
    return dynamic_cast<VSplittedPane*>(GetParent());
}

// A view that was made for a pane but not yet placed in it has the role None.
VCellScrolledView::Role VCellScrolledView::GetRole() const {
    VSplittedPane* pane = GetPane();
    if (!pane) return Role::None;
    const VFrame* self = this;
    if (pane->VViewScroller::GetScrolledView() == self) return Role::Content;
    if (pane->GetTopAccessory() == self) return Role::ColumnHeader;
    if (pane->GetLeftAccessory() == self) return Role::RowHeader;
    if (pane->GetBottomAccessory() == self) return Role::ColumnFooter;
    return Role::None;
}

void VCellScrolledView::DrawBackground(VPainter& painter) {
    AdvanceDrawStamp();
    DrawCells(painter, nullptr);
}

void VCellScrolledView::ScrollContentDrawn(VPainter& painter, int32_t dh, int32_t dv) {
    if (dh == 0 && dv == 0) return;
    AdvanceDrawStamp();
    // The position moves before the cells are drawn, so DrawCells works with the new one. The
    // picture moves the opposite way; negating in 64 bits keeps INT32_MIN from overflowing, and
    // Clamp32 brings the result back into range.
    ShiftScrollPosition(dh, dv);
    VRegion uncovered;
    Scroll(Clamp32(-int64_t{dh}), Clamp32(-int64_t{dv}), uncovered);
    if (fLook > kLookInherit) painter.SetLook(fLook);
    const int32_t look = painter.GetLook();
    DrawCells(painter, &uncovered);
    for (int32_t i = 1; i <= CountChildren(); ++i) {
        VFrame* child = GetChild(i);
        if (!child || !child->IsVisible()) continue;
        int32_t h = 0, v = 0;
        child->GetPosition(h, v);
        VRegion meets(uncovered);
        meets.IntersectRect(VRect(h, v, child->GetWidth(), child->GetHeight()));
        if (meets.IsEmpty()) continue;
        painter.PushOffset(h, v);
        // Set again for each child, as the one drawn before may have left another look in the
        // painter.
        painter.SetLook(look);
        child->Draw(painter);
        painter.PopOffset();
    }
    // The rest of the buffer belongs to whoever began it; only the uncovered part goes now.
    if (painter.IsBuffered() && !uncovered.IsEmpty()) painter.EndBufferedRegion(&uncovered, true);
    SetRedrawMark(false);
}

void VCellScrolledView::MouseWheel(VClic& click) {
    const intptr_t amount = -(intptr_t{click.GetWheelDelta()} * kWheelNotchPixels);
    SendMessage(this, kMsgScrollBurstBegins, nullptr);
    SendMessage(this, click.IsShiftKey() ? kMsgScrollHorizontal : kMsgScrollVertical,
                MessageParam(amount));
    SendMessage(this, kMsgScrollBurstEnds, nullptr);
}

bool VCellScrolledView::WantsTrackingWhileDown() {
    return true;
}
