// The cell view's click routing: the pane and the view of the pane under the click first, with
// the filters of the grid views in between, then the rest of the view.
#include <algorithm>
#include <climits>

#include "grid/GridMath.h"
#include "grid/VCellScrolledView.h"
#include "grid/VCellView.h"
#include "ui/VClic.h"
#include "ui/VViewSplitter.h"

bool VCellView::HandleClick(VClic& click) {
    int32_t oh = 0, ov = 0;
    GetWindowOrigin(&oh, &ov);
    for (VSplittedPane* pane : Panes()) {
        int32_t ph = 0, pv = 0;
        pane->GetWindowOrigin(&ph, &pv);
        VClic inPane(click);
        inPane.SetPosBy(Clamp32(int64_t{oh} - ph), Clamp32(int64_t{ov} - pv));
        for (int32_t i = pane->CountChildren(); i >= 1; --i) {
            VFrame* child = pane->GetChild(i);
            if (!child || !child->IsClickable() || !child->IsVisible() ||
                !child->ContainsPoint(inPane))
                continue;
            int32_t h = 0, v = 0;
            child->GetPosition(h, v);
            VClic local(inPane);
            local.SetPosBy(-h, -v);
            auto* view = dynamic_cast<VCellScrolledView*>(child);
            const VCellScrolledView::Role role =
                view && view->GetOwner() == this ? view->GetRole() : VCellScrolledView::Role::None;
            if (role == VCellScrolledView::Role::None) return child->HandleClick(local);
            if (role == VCellScrolledView::Role::Content && !click.IsMouseUp() &&
                !IsCurrentPane(pane))
                SetCurrentPane(pane);
            local.SetPosBy(view->GetScrollH(), view->GetScrollV());
            bool passOver = false;
            switch (role) {
            case VCellScrolledView::Role::Content:
                passOver = FilterCellsClick(view, local);
                break;
            case VCellScrolledView::Role::ColumnHeader:
                passOver = FilterColumnHeaderClick(view, local);
                break;
            case VCellScrolledView::Role::ColumnFooter:
                passOver = FilterColumnFooterClick(view, local);
                break;
            case VCellScrolledView::Role::RowHeader:
                passOver = FilterRowHeaderClick(view, local);
                break;
            case VCellScrolledView::Role::None:
                break;
            }
            if (passOver) continue;
            // Back to the view's own coordinates, after whatever scrolling the filter did.
            local.SetPosBy(Clamp32(-int64_t{view->GetScrollH()}),
                           Clamp32(-int64_t{view->GetScrollV()}));
            return view->HandleClick(local);
        }
    }
    // The panes were offered the click already; what is left of the view is its split bar and
    // any other child, then the view itself.
    for (int32_t i = CountChildren(); i >= 1; --i) {
        VFrame* child = GetChild(i);
        if (!child || HoldsPane(child) || !child->IsClickable() || !child->IsVisible() ||
            !child->ContainsPoint(click))
            continue;
        int32_t h = 0, v = 0;
        child->GetPosition(h, v);
        VClic local(click);
        local.SetPosBy(-h, -v);
        if (child->HandleClick(local)) return true;
    }
    return VFrame::HandleClick(click);
}
