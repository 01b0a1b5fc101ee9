/*
 * Draws a grid in the form editor on behalf of a design object and passes column changes between
 * the two. Once the view is built, its calls to the design object go through LiveDesignObject, so
 * a view that is no longer the adopted one does nothing there. Columns carry two states: the
 * visible setting stored on the column and the shown state kept through VCellView, which
 * showAllColumns allows to differ. CopyFrom rebuilds the columns before it sizes the marks and
 * lays out, because both depend on the new column count.
 */
#include "grid/VLayoutGridView.h"

#include <algorithm>

#include "drawing/painters/VPainter.h"
#include "grid/VGridColumn.h"
#include "grid/VGridData.h"
#include "grid/VGridHeader.h"
#include "toolbox/core/VShape.h"
#include "toolbox/core/VTypedArrays.h"

VLayoutGridView::VLayoutGridView(VView* parent, VLayoutGrid* designObject)
    : VGridView(parent, nullptr) {
    headerMarks = new VArrayBoolean;
    columnMarks = new VArrayBoolean;
    this->designObject = designObject;
    // Adoption is what lets LiveDesignObject answer later, since it compares the design object's
    // view with this one.
    if (designObject) designObject->AdoptView(this);
}

VLayoutGridView::~VLayoutGridView() {
    // A design object that has meanwhile taken another view is left alone, so its link to that
    // view survives.
    if (VLayoutGrid* design = LiveDesignObject()) design->ForgetView(this);
}

// This dereferences the stored pointer, so the design object must still exist at each call. Null
// means there is none or that it now has a different view.
VLayoutGrid* VLayoutGridView::LiveDesignObject() const {
    return designObject && designObject->GetView() == this ? designObject : nullptr;
}

// Columns count from 1. The bounds are tested before GetBoolean, so a column added after the marks
// were last sized reads as unmarked.
bool VLayoutGridView::IsMarked(const VArrayBoolean* marks, int32_t column) {
    return marks && column >= 1 && column <= marks->GetCount() && marks->GetBoolean(column);
}

// --- drawing ---

void VLayoutGridView::DrawCell(VPainter& painter, const VRegion*, VSplittedPane*, int32_t column,
                               int32_t row, int32_t x, int32_t y, int32_t width, int32_t height,
                               bool, int16_t, bool) {
    painter.SetLinePattern(kDesignLinePattern);
    if (VGridColumn* c = GetColumn(column))
        c->DrawCell(this, &painter, column, row, x, y, width, height,
                    IsMarked(columnMarks, column));
}

void VLayoutGridView::DrawColumnHeaderCell(VPainter& painter, const VRegion*, VSplittedPane*,
                                           int32_t column, int32_t x, int32_t y, int32_t width,
                                           int32_t height, int16_t, bool) {
    painter.SetLinePattern(kDesignLinePattern);
    if (VGridHeader* header = GetHeader(column))
        header->Draw(this, &painter, column, x, y, width, height, IsMarked(headerMarks, column),
                     false, 0);
}

// --- invalidation and clipping through the design object ---

void VLayoutGridView::InvalidateFrameHook(VFrame* frame) {
    if (!frame) return;
    const VRect rect(*frame);
    InvalidateRectHook(rect);
}

void VLayoutGridView::InvalidateRectHook(const VRect& rect) {
    VLayoutGrid* design = LiveDesignObject();
    if (!design) return;
    int32_t h = 0, v = 0;
    // The rectangle arrives in the view's own coordinates. With the view at (30, 20), a rectangle
    // whose corner is (10, 5) is invalidated at (40, 25), its size unchanged.
    GetPosition(h, v);
    VRect moved(rect);
    moved.SetPosTo(rect.GetLeft() + h, rect.GetTop() + v);
    design->InvalidateRectInEditor(moved);
}

void VLayoutGridView::ClipRectHook(VRect& rect) {
    // Clearing comes first so that, without a live design object, the caller gets an empty clip
    // instead of its old rectangle.
    rect.Clear();
    if (VLayoutGrid* design = LiveDesignObject()) design->GetEditorClip(rect);
}

// --- visibility ---

int32_t VLayoutGridView::LastVisibleColumn() {
    return showAllColumns ? columnCount : VGridView::LastVisibleColumn();
}

void VLayoutGridView::SetColumnVisible(int32_t column, bool visible) {
    // Column 0 stands for all: with 5 columns the loop runs from 1 to 5, while column 3 gives 3 to
    // 3.
    const int32_t first = column == 0 ? 1 : column;
    const int32_t last = column == 0 ? columnCount : column;
    BeginLayoutBatch();
    for (int32_t n = first; n <= last; ++n) {
        VGridColumn* c = GetColumn(n);
        if (!c) continue;
        // The setting is recorded in either mode. While all columns are shown the shown state
        // stays untouched, and SetShowAllColumns(false) later hides the columns whose setting is
        // clear.
        c->visibleSetting = visible ? 1 : 0;
        if (!showAllColumns) VCellView::SetColumnVisible(n, visible, false);
    }
    EndLayoutBatch();
}

bool VLayoutGridView::IsColumnVisible(int32_t column) const {
    const VGridColumn* c = GetColumn(column);
    return c && c->visibleSetting != 0;
}

void VLayoutGridView::SetShowAllColumns(bool show) {
    showAllColumns = show ? 1 : 0;
    BeginLayoutBatch();
    for (int32_t n = 1; n <= columnCount; ++n) {
        const VGridColumn* c = GetColumn(n);
        // Columns with a set visible setting are shown in both modes, so just the cleared ones
        // change.
        if (c && c->visibleSetting == 0) VCellView::SetColumnVisible(n, show, false);
    }
    EndLayoutBatch();
    UpdateColumnLayout(true);
}

void VLayoutGridView::SetShowAllColumns() {
    SetShowAllColumns(showAllColumns == 0);
}

// --- the design object's column operations ---

void VLayoutGridView::InsertColumns(int32_t position, int32_t count) {
    VGridView::InsertColumns(position, count, false);
}

void VLayoutGridView::DeleteColumns(int32_t first, int32_t count) {
    VGridView::DeleteColumns(first, count, false, true);
}

// --- copying another design view ---

void VLayoutGridView::CopyFrom(const VLayoutGridView& other) {
    // Copying from itself would delete the columns it copies.
    if (&other == this) return;
    verticalLines = other.verticalLines;
    horizontalLines = other.horizontalLines;
    horizontalLineColor = other.horizontalLineColor;
    verticalLineColor = other.verticalLineColor;
    sortable = other.sortable;
    rowsMovable = other.rowsMovable;
    lockedColumns = other.lockedColumns;
    SetRowHeight(other.GetRowHeight(0, false), 0, true);
    ShowColumnHeaders(other.AreColumnHeadersShown(), false);
    ShowHorizontalScrollBarsOfRow(other.HasHorizontalScrollBar(), true);
    ShowVerticalScrollBarsOfColumn(other.HasVerticalScrollBar(), true);
    // The steps after this use columnCount, so the columns have to be in place before the marks
    // are resized and the layout is updated.
    CopyColumns(other);
    CopyRowArrays(other);
    if (headerMarks) headerMarks->SetCount(columnCount, true);
    if (columnMarks) columnMarks->SetCount(columnCount, true);
    UpdateColumnLayout(true);
    UpdateRowLayout(true);
    UpdateCorner();
}

void VLayoutGridView::CopyColumns(const VLayoutGridView& other) {
    VLayoutGrid* design = LiveDesignObject();
    if (!design) return;
    // The design object's columns go with the view's, so that both start from none.
    design->RemoveColumns(1, design->GetColumnCount());
    // The view's count is set to zero as well, so the insertion below starts from an empty list on
    // both sides.
    SetColumnCount(0, true);
    design->InsertColumns(1, other.columnCount);
    // The insertion's own stretch goes first, so that it does not come back over the widths
    // copied below.
    RestoreStretch();
    // The smaller count bounds the loop in case the insertion produced fewer columns than were
    // asked for.
    const int32_t columns = std::min(columnCount, other.columnCount);
    for (int32_t n = 1; n <= columns; ++n) {
        VGridColumn* mine = GetColumn(n);
        const VGridColumn* theirs = other.GetColumn(n);
        if (!mine || !theirs) continue;
        // The copy takes no object method, in the view and in the design object.
        mine->CopyFrom(*theirs);
        // A stretched column is copied with its own width; the copy's layout stretches anew.
        if (n == other.stretchedColumn && other.stretchedColumnWidth != -1)
            mine->width = other.stretchedColumnWidth;
        // The design object is told to clear the method just for columns whose source had one.
        if (theirs->methodId != 0) design->SetColumnMethodId(n, 0);
    }
}

void VLayoutGridView::CopyRowArrays(const VLayoutGridView& other) {
    for (int32_t k = kRowArrayStyle; k <= kRowArrayBackColor; ++k) {
        VGridVarData** slot = RowArraySlot(k);
        // The old binding goes first and the slot is nulled, so a kind the other view does not
        // bind ends up unbound here.
        delete *slot;
        *slot = nullptr;
        const VGridVarData* theirs = other.GetRowArrayReference(k);
        if (!theirs) continue;
        auto* made = new VGridVarData;
        if (!made) continue;
        made->CopyFrom(theirs);
        *slot = made;
    }
}
