/*
 * Sets up and tears down the list box view, answers its column, row and row-array lookups, and
 * ends cell editing without events. Lookups by column number go through GetColumn, which answers
 * null for a bad number or an empty slot, so callers test the pointer instead of the range. Row
 * colours and styles go through ReadRowArray, which reads the bound variable afresh on each call.
 * Editing state is the editor together with editColumn and editRow; AbandonEditing resets all
 * three, and both CloseEditing and the destructor rely on it.
 */
#include "grid/VGridView.h"

#include "drawing/frameworklooks/VLookHandler.h"
#include "forms/objects/FormObjectKinds.h"
#include "forms/objects/VFormObject.h"
#include "grid/GridVariables.h"
#include "grid/VCellScrolledView.h"
#include "grid/VGridColumn.h"
#include "grid/VGridData.h"
#include "grid/VGridEventRecorder.h"
#include "grid/VGridHeader.h"
#include "grid/VGridInputControl.h"
#include "grid/VGridRightGadget.h"
#include "language/ArrayCells.h"
#include "language/LanguageArrays.h"
#include "toolbox/core/VShape.h"
#include "toolbox/core/VTypedArrays.h"
#include "toolbox/system/VIntlMgr.h"
#include "ui/VViewSplitter.h"

namespace {

constexpr PackedColor kGridWhite = MakePackedColor(0xFFFFFF);

// Takes the pointer by reference, so the member itself becomes null and a second call does
// nothing.
template <typename T> void DeleteAndClear(T*& object) {
    delete object;
    object = nullptr;
}

} // namespace

// The cell view part has no bars, split boxes, columns, rows, headers or footers.
VGridView::VGridView(VView* parent, VFormObject* owner)
    : VCellView(parent, false, false, false, false, 0, 0, false, false, false) {
    // The default look, not the parent's.
    SetLook(-1);
    this->owner = owner;
    SetColumnMajorDrawing(1);
    SetSelectionMode(kGridSelectionSeveral);
    defaultColors.SetColors(kGridWhite, kGridWhite);
    eventRecorder = new VGridEventRecorder(this);
    rowsBeyondCount = 1;
    // Asked only after SetLook(-1) above, so the header height comes from the look this view will
    // use.
    VLookHandler* look = GetLookHandler();
    SetColumnHeaderHeight(look ? look->GetMetric(kLookMetricListHeaderHeight)
                               : kGridHeaderHeightNoLook);
    if (VSplittedPane* pane = GetCurrentPane()) {
        auto* gadget = new VGridRightGadget;
        // The pane owns what it holds.
        if (gadget) pane->SetTopRightBox(gadget, false);
    }
}

// Editing is abandoned while the cell view part still has its panes and columns, which
// AbandonEditing needs to detach the editor and clear the column's flag. Virtual calls made from
// here reach this class's versions, not a derived view's. The owner is left alone.
VGridView::~VGridView() {
    // An editor still open goes without its value being stored and without events.
    AbandonEditing();
    DeleteAndClear(headerMarks);
    DeleteAndClear(eventRecorder);
    DeleteAndClear(columnMarks);
    DeleteAndClear(selectionVariable);
    DeleteAndClear(rowStyleVariable);
    DeleteAndClear(rowTextColorVariable);
    DeleteAndClear(rowBackColorVariable);
}

void VGridView::UpdateWindowRect(WindowRef, const VRect*, bool) {}

void VGridView::PrepareToDie() {
    VCellView::PrepareToDie();
}

// --- lookups ---

VGridColumn* VGridView::GetColumn(int32_t column) const {
    // Numbers start at 1: with three columns, 1 to 3 pass while 0 and 4 find nothing. The range is
    // tested before the record list is asked.
    if (!HasColumn(column)) return nullptr;
    return dynamic_cast<VGridColumn*>(GetColumnRecord(column));
}

VGridHeader* VGridView::GetHeader(int32_t column) const {
    VGridColumn* c = GetColumn(column);
    return c ? c->GetHeader() : nullptr;
}

bool VGridView::HasColumn(int32_t column) const {
    return column >= 1 && column <= columnCount;
}

bool VGridView::HasRow(int32_t row) const {
    return row >= 1 && row <= rowCount;
}

VGridRightGadget* VGridView::GetCornerGadget() const {
    VSplittedPane* pane = GetCurrentPane();
    // The corner box may be empty or hold some other frame; the cast answers null for both.
    return pane ? dynamic_cast<VGridRightGadget*>(pane->GetTopRightBox()) : nullptr;
}

VGridVarData* VGridView::GetRowArrayReference(int32_t k) const {
    switch (k) {
    case kRowArrayStyle:
        return rowStyleVariable;
    case kRowArrayTextColor:
        return rowTextColorVariable;
    case kRowArrayBackColor:
        return rowBackColorVariable;
    default:
        return nullptr;
    }
}

// Gives the address of the member, so that a caller can replace or clear the reference itself.
VGridVarData** VGridView::RowArraySlot(int32_t k) {
    switch (k) {
    case kRowArrayStyle:
        return &rowStyleVariable;
    case kRowArrayTextColor:
        return &rowTextColorVariable;
    case kRowArrayBackColor:
        return &rowBackColorVariable;
    default:
        return nullptr;
    }
}

// --- editing without storing ---

void VGridView::AbandonEditing() {
    // The column may already be gone, and 0 finds none, so the flag is cleared only on a column
    // that still exists.
    if (VGridColumn* c = GetColumn(editColumn)) c->editing = 0;
    if (editor) {
        // The loaded value is taken out of the editor before the editor is deleted, and is deleted
        // last, so it is freed exactly once.
        VValue* loaded = editor->GetLoadedValue();
        editor->SetLoadedValue(nullptr);
        // Out of its cell first, so that no cell keeps it; copies in other panes go with their
        // cells.
        DetachFrame(editor);
        if (editColumn != 0 && editRow != 0)
            SetCellFrameInPanes(editColumn, editRow, nullptr, false, true);
        DeleteAndClear(editor);
        delete loaded;
    }
    editColumn = 0;
    editRow = 0;
}

bool VGridView::CloseEditing(bool store) {
    bool stored = false;
    if (editColumn != 0 && editRow != 0) stored = EndEditing(editColumn, store);
    // EndEditing normally clears everything and the work ends here. Anything left over, even an
    // editor without a cell, goes on to AbandonEditing.
    if (editColumn == 0 && editRow == 0 && !editor) return stored;
    // EndEditing refused the column: the editor must still leave before its cell goes.
    if (store && IsEditing()) stored = CommitEditor();
    AbandonEditing();
    return stored;
}

// --- virtual operations ---

void VGridView::ScrollBy(int32_t dh, int32_t dv, int16_t paneRow, int16_t paneColumn, bool redraw) {
    // ScrollPanes takes the pane's column before its row, the reverse of this method's order.
    ScrollPanes(dh, dv, paneColumn, paneRow, redraw ? kInvalDrawNow : kInvalNothing, true);
}

void VGridView::InvalidateFrameHook(VFrame*) {}

void VGridView::InvalidateRectHook(const VRect&) {}

void VGridView::ClipRectHook(VRect&) {}

int32_t VGridView::LastVisibleColumn() {
    for (int32_t column = columnCount; column >= 1; --column)
        if (VCellView::IsColumnVisible(column)) return column;
    return 0;
}

bool VGridView::IsColumnVisible(int32_t column) const {
    VGridColumn* c = GetColumn(column);
    return c && c->visible != 0;
}

VLookHandler* VGridView::GetHeaderLookHandler() {
    return GetLookHandler();
}

bool VGridView::RowArrayBackColor(int32_t row, PackedColor* color) {
    if (!UsesRowArrays()) return false;
    const int32_t v = GetRowBackColor(row);
    // Only a missing reference leaves the row without a colour of its own. A bound array of 3
    // elements read at row 5 gives 0, so palette index 0 is applied and the answer is true.
    if (v == kRowArrayUnset) return false;
    if (color) *color = VFormObject::PaletteIndexToColor(v);
    return true;
}

bool VGridView::RowArrayTextColor(int32_t row, PackedColor* color) {
    if (!UsesRowArrays()) return false;
    const int32_t v = GetRowTextColor(row);
    if (v == kRowArrayUnset) return false;
    if (color) *color = VFormObject::PaletteIndexToColor(v);
    return true;
}

bool VGridView::RowArrayStyle(int32_t row, int32_t* style) {
    if (!UsesRowArrays()) return false;
    const int32_t v = GetRowStyle(row);
    // As with the colours, a row past the end of a bound array answers true with style 0.
    if (v == kRowArrayUnset) return false;
    if (style) *style = v;
    return true;
}

bool VGridView::IsEditedCell(int32_t column, int32_t row) const {
    // Without the nonzero tests, cell (0, 0) would count as edited whenever nothing is being
    // edited.
    return editColumn != 0 && editRow != 0 && column == editColumn && row == editRow;
}

VIntlMgr* VGridView::GetOwnerIntlMgr() {
    if (!owner) return nullptr;
    // The owner keeps its own reference, which outlives the call.
    VIntlMgr* intl = owner->GetIntlMgr();
    if (intl) intl->Release();
    return intl;
}

int32_t VGridView::GetOwnerLanguage() {
    return owner ? formobjectkinds::LanguageOfRecord(owner->GetRecord()) : 0;
}

// --- row arrays ---

int32_t VGridView::ReadRowArray(int32_t k, int32_t row) const {
    const VGridVarData* ref = GetRowArrayReference(k);
    if (!ref) return kRowArrayUnset;
    const GridVariableRead r = ReadGridVariable(ref->GetReference(), ref->GetScope());
    // Both tests must pass before the element is read: the variable can have been retyped or
    // resized since it was bound.
    if (r.cell.fType != ValueKind::kArrayLongint || !ArrayHoldsIndex(r.cell, row)) return 0;
    return GetNumberArrayElement(r.cell, row);
}

int32_t VGridView::GetRowStyle(int32_t row) const {
    return ReadRowArray(kRowArrayStyle, row);
}

int32_t VGridView::GetRowTextColor(int32_t row) const {
    return ReadRowArray(kRowArrayTextColor, row);
}

int32_t VGridView::GetRowBackColor(int32_t row) const {
    return ReadRowArray(kRowArrayBackColor, row);
}
