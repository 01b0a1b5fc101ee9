#include "grid/VGridEventRecorder.h"

#include <kzmac/Events.h>

#include "grid/VCellView.h"
#include "toolbox/core/VShape.h"
#include "ui/VFrame.h"
#include "ui/VWindow.h"

void VGridEventRecorder::Record(int32_t column, int32_t row, const VClic& click, VFrame* pane,
                                uint32_t tick) {
    fColumn = column;
    fRow = row;
    fClick = click;
    fPane = pane;
    fTick = tick;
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

    VRect cell;
    fView->GetCellRect(fColumn, fRow, cell, false);
    int32_t scrollH = 0, scrollV = 0;
    if (fPane) fPane->GetScrollPosition(&scrollH, &scrollV);
    const int64_t left = int64_t{cell.GetLeft()} - scrollH;
    int64_t top = int64_t{cell.GetTop()} - scrollV;
    if (fView->AreColumnHeadersShown()) top += fView->GetColumnHeaderHeight(false);
    const bool inside =
        h >= left && h < left + cell.GetWidth() && v >= top && v < top + cell.GetHeight();
    return !inside;
}
