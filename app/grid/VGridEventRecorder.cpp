#include "grid/VGridEventRecorder.h"

#include <kzmac/Events.h>

#include "grid/VCellScrolledView.h"
#include "grid/VCellView.h"
#include "toolbox/core/VShape.h"
#include "ui/VFrame.h"
#include "ui/VViewSplitter.h"
#include "ui/VWindow.h"

void VGridEventRecorder::Record(int32_t column, int32_t row, const VClic& click, VFrame* pane,
                                uint32_t tick) {
    fColumn = column;
    fRow = row;
    fClick = click;
    fPaneColumn = fPaneRow = 0;
    fTick = tick;
    if (!fView || !pane) return;
    // The splitter's panes, not the view's cells.
    const VPaneSplitter& panes = *fView;
    for (int16_t r = 1; r <= panes.GetRowCount(); ++r)
        for (int16_t c = 1; c <= panes.GetColumnCount(); ++c) {
            VSplittedPane* p = fView->GetPane(c, r);
            if (p && (pane == p || pane == VCellView::ContentViewOf(p))) {
                fPaneColumn = c;
                fPaneRow = r;
                return;
            }
        }
}

VFrame* VGridEventRecorder::GetPane() const {
    if (!fView || fPaneColumn == 0) return nullptr;
    return VCellView::ContentViewOf(fView->GetPane(fPaneColumn, fPaneRow));
}

bool VGridEventRecorder::ClickExpired() const {
    if (Button()) return false;
    if (TickCount() - fTick > GetDblTime()) return true;
    VWindow* root = fView ? fView->GetWindow() : nullptr;
    if (!root) return false;

    // The mouse in the view's coordinates: less the root's place on the screen and the view's
    // place in the root.
    Point mouse{};
    GetGlobalMouse(&mouse);
    int32_t rootH = 0, rootV = 0, viewH = 0, viewV = 0;
    root->GetScreenOrigin(&rootH, &rootV);
    fView->GetWindowOrigin(&viewH, &viewV);
    const int64_t h = int64_t{mouse.h} - rootH - viewH;
    const int64_t v = int64_t{mouse.v} - rootV - viewV;

    // The cell in the view: less the pane's scroll, plus where the pane's content view sits in
    // the view (past the row header, the column header and the panes before it).
    VRect cell;
    fView->GetCellRect(fColumn, fRow, cell, false);
    int64_t left = cell.GetLeft(), top = cell.GetTop();
    if (fPaneColumn != 0) {
        VFrame* content = GetPane();
        if (!content) return true;
        int32_t scrollH = 0, scrollV = 0, contentH = 0, contentV = 0;
        content->GetScrollPosition(&scrollH, &scrollV);
        content->GetWindowOrigin(&contentH, &contentV);
        left += int64_t{contentH} - viewH - scrollH;
        top += int64_t{contentV} - viewV - scrollV;
    } else if (fView->AreColumnHeadersShown()) {
        top += fView->GetColumnHeaderHeight(false);
    }
    const bool inside =
        h >= left && h < left + cell.GetWidth() && v >= top && v < top + cell.GetHeight();
    return !inside;
}
