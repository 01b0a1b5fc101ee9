// What a cell's scrolled view asks of its owner: the hooks of its role for clicks, tracking and
// cursors, line steps and snapping by whole rows and columns, the spreading of its size changes,
// the horizontal bar past the frozen columns, and the copies of the frames of cells.
#include <algorithm>
#include <climits>
#include <vector>

#include "grid/GridMath.h"
#include "grid/VCell.h"
#include "grid/VCellScrolledView.h"
#include "grid/VCellView.h"
#include "ui/VClic.h"
#include "ui/VViewSplitter.h"

void VCellScrolledView::SetSize(int32_t width, int32_t height, bool redraw) {
    const int32_t oldWidth = fWidth, oldHeight = fHeight;
    VScrolledView::SetSize(width, height, redraw);
    if (!fOwner || fOwner->IsDying() || GetRole() != Role::Content) return;
    VSplittedPane* pane = GetPane();
    if (!pane || pane != fOwner->GetPane(1, 1)) return;
    if (fWidth != oldWidth) WidthChanged(Clamp32(int64_t{fWidth} - oldWidth), redraw);
    if (fHeight != oldHeight) HeightChanged(Clamp32(int64_t{fHeight} - oldHeight), redraw);
}

// Columns 1 .. count share delta as the columns after a narrowed column share what it gave up.
// AbsorbColumnChange lowers the fitting by one and raises the batch while it sets the widths,
// so the fitting stands at 1 on the way in.
void VCellScrolledView::WidthChanged(int32_t delta, bool refresh) {
    VCellView& owner = *fOwner;
    if (owner.autoFitColumns && owner.columnCount > 0) {
        owner.autoFitColumns = 1;
        owner.AbsorbColumnChange(0, delta, 0);
        owner.autoFitColumns = 1;
        owner.UpdateColumnLayout(refresh);
    } else if (owner.snapColumns) {
        owner.UpdateColumnLayout(refresh);
    }
}

void VCellScrolledView::HeightChanged(int32_t delta, bool refresh) {
    VCellView& owner = *fOwner;
    if (owner.autoFitRows && owner.rowCount > 0) {
        owner.autoFitRows = 1;
        owner.AbsorbRowChange(0, delta, 0);
        owner.autoFitRows = 1;
        owner.UpdateRowLayout(refresh);
    } else if (owner.snapRows) {
        owner.UpdateRowLayout(refresh);
    }
}

int32_t VCellScrolledView::GetCursorAt(VClic& click) {
    if (!fOwner) return 0;
    switch (GetRole()) {
    case Role::Content:
        return fOwner->GetCellCursor(this, click);
    case Role::ColumnHeader:
        return fOwner->GetColumnHeaderCursor(this, click);
    case Role::ColumnFooter:
        return fOwner->GetColumnFooterCursor(this, click);
    case Role::RowHeader:
        return fOwner->GetRowHeaderCursor(this, click);
    case Role::None:
        break;
    }
    return 0;
}

void VCellScrolledView::MouseStillDown(VClic& click) {
    if (!fOwner) return;
    switch (GetRole()) {
    case Role::Content:
        fOwner->TrackCellMouse(this, click);
        break;
    case Role::ColumnHeader:
        fOwner->TrackColumnHeaderMouse(this, click);
        break;
    case Role::ColumnFooter:
        fOwner->TrackColumnFooterMouse(this, click);
        break;
    case Role::RowHeader:
        fOwner->TrackRowHeaderMouse(this, click);
        break;
    case Role::None:
        break;
    }
}

bool VCellScrolledView::HandleClick(VClic& click) {
    const int32_t sh = fScrollH, sv = fScrollV;
    click.SetPosBy(sh, sv);
    // The frames placed on cells lie above the cells: the topmost under the point takes it.
    for (int32_t i = CountChildren(); i >= 1; --i) {
        VFrame* child = GetChild(i);
        if (!child || !child->IsClickable() || !child->IsVisible() || !child->ContainsPoint(click))
            continue;
        int32_t h = 0, v = 0;
        child->GetPosition(h, v);
        click.SetPosBy(-h, -v);
        const bool taken = child->HandleClick(click);
        click.SetPosBy(h, v);
        click.SetPosBy(-sh, -sv);
        return taken;
    }
    const Role role = GetRole();
    if (!fOwner || role == Role::None) {
        click.SetPosBy(-sh, -sv);
        return false;
    }
    const int32_t column = fOwner->GetColumnAt(click.GetX(), true);
    const int32_t row = fOwner->GetRowAt(click.GetY(), true);
    switch (role) {
    case Role::Content:
        fOwner->CellClicked(this, column, row, click);
        break;
    case Role::ColumnHeader:
        fOwner->ColumnHeaderClicked(this, column, row, click);
        break;
    case Role::RowHeader:
        fOwner->RowHeaderClicked(this, column, row, click);
        break;
    case Role::ColumnFooter:
        fOwner->ColumnFooterClicked(this, column, row, click);
        break;
    case Role::None:
        break;
    }
    return true;
}

int32_t VCellScrolledView::LineStep(bool rows, bool back) {
    if (!fOwner || !(rows ? fOwner->snapRows : fOwner->snapColumns)) return kScrollLineStep;
    const int32_t position = rows ? fScrollV : fScrollH;
    int32_t line = 0;
    if (!back)
        line = rows ? fOwner->GetRowAt(position, true) : fOwner->GetColumnAt(position, true);
    else if (position > 0)
        line =
            rows ? fOwner->GetRowAt(position - 1, true) : fOwner->GetColumnAt(position - 1, true);
    // Line 0 measures the default: no line there.
    return rows ? fOwner->GetRowHeight(line, false) : fOwner->GetColumnWidth(line, false);
}

int32_t VCellScrolledView::GetVerticalLineStep(bool up) {
    return LineStep(true, up);
}

int32_t VCellScrolledView::GetHorizontalLineStep(bool left) {
    return LineStep(false, left);
}

// Deltas widen to whole rows (columns) only when the owner snaps them; otherwise a 20-pixel
// arrow step or a wheel amount scrolls by exactly that.
int32_t VCellScrolledView::ConstrainVerticalDelta(int32_t delta, int32_t) {
    return fOwner && fOwner->snapRows ? fOwner->SnapVerticalScroll(this, delta) : delta;
}

int32_t VCellScrolledView::ConstrainHorizontalDelta(int32_t delta, int32_t) {
    return fOwner && fOwner->snapColumns ? fOwner->SnapHorizontalScroll(this, delta) : delta;
}

// The columns before firstScrollingColumn stay out of the bar's range: it starts at that
// column's left edge.
void VCellScrolledView::GetHorizontalBarState(int32_t& value, int32_t& maximum, int32_t& page) {
    if (firstScrollingColumn < 2 || !fOwner) {
        VScrolledView::GetHorizontalBarState(value, maximum, page);
        return;
    }
    const int64_t x0 = fOwner->GetColumnLeft(firstScrollingColumn, false);
    const int64_t w = fWidth;
    int64_t p = fScrollH;
    if (fWidthFollowsView) {
        fContentWidth = fWidth;
        p = 0;
    }
    // E and the bar count from x0 while p is a position in the content: the farthest p is
    // x0 + (E - w), so that the bar can reach its end.
    const int64_t e = int64_t{fContentWidth} - x0 - 2;
    const int64_t maximum64 = std::max<int64_t>(0, e - w);
    if (p > x0 + maximum64) p = x0 + maximum64;
    if (p < x0) p = x0;
    SetScrollH(Clamp32(p), false, 0);
    value = Clamp32(p - x0);
    maximum = Clamp32(maximum64);
    page = fWidth;
}

VFrame* VCellScrolledView::Clone(VView* newParent, bool flag) {
    auto* pane = dynamic_cast<VSplittedPane*>(newParent);
    auto* clone = new VCellScrolledView(pane, fOwner);
    if (!clone) return nullptr;
    if (!pane && newParent) clone->SetParent(newParent);
    clone->CopyFrom(newParent, *this, flag);
    return clone;
}

void VCellScrolledView::CopyFrom(VView* newParent, const VFrame& source, bool flag) {
    const auto* from = dynamic_cast<const VCellScrolledView*>(&source);
    if (from == this) return;
    if (from) firstScrollingColumn = from->firstScrollingColumn;
    // The frames placed on cells are set aside so that the base copies none of them; each is
    // cloned onto the same cell of this view afterwards.
    std::vector<VFrame*> placed;
    auto* self = const_cast<VCellScrolledView*>(from);
    if (self) {
        while (self->CountChildren() > 0) {
            placed.push_back(self->GetChild(1));
            self->fChildren.DeleteItem(1, true);
        }
    }
    VScrolledView::CopyFrom(newParent, source, flag);
    if (!self) return;
    for (VFrame* child : placed)
        self->fChildren.Add(child);
    if (!fOwner) return;
    for (VFrame* child : placed) {
        int32_t column = 0, row = 0;
        if (VIndexedList* columns = fOwner->GetColumnRecords()) {
            VIndexedIterator it(columns);
            while (VObject* item = it.Next()) {
                row = static_cast<VCellColumn*>(item)->FindRowOfFrame(child);
                if (row != 0) {
                    column = it.GetIndex();
                    break;
                }
            }
        }
        // A frame that no cell holds has no cell to go to.
        if (row == 0) continue;
        VFrame* copy = child->Clone(this, flag);
        if (copy && !fOwner->SetCellFrame(this, column, row, copy, false)) delete copy;
    }
}

void VCellScrolledView::RemoveChild(VFrame* child) {
    VScrolledView::RemoveChild(child);
    if (fOwner && child) fOwner->DetachFrame(child);
}
