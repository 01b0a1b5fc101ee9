/*
 * Keeps sparse lists of column and row records and moves frames in and out of the cells those
 * records hold. SetCellFrame is the way in: it makes the column record and the cell on demand,
 * joins the frame to the view and the cell, and hands a replaced frame to LetGo. Removal runs
 * through DetachFrame and PruneCell, which delete a record from its list once it is back at the
 * defaults. DisposeRecords ends the cycle by setting both list pointers to null, which the lookups
 * test before use.
 */
#include "grid/VCellRecords.h"

#include "toolbox/core/VShape.h"
#include "ui/VFrame.h"
#include "ui/VView.h"

namespace {

// Tested against the capacity, not a count of columns or rows, so a frame can be placed on a cell
// beyond the view's current count.
bool Addressable(const VIndexedList* list, int32_t index) {
    return list && index >= 1 && index <= list->GetCapacity();
}

void DestroyList(VIndexedList*& list) {
    if (!list) return;
    list->DeleteAll(false);
    delete list;
    list = nullptr;
}

} // namespace

VCellRecords::VCellRecords(ICellRecordsOwner* owner) : fOwner(owner) {
    fColumns = new VIndexedList(kCellIndexLimit);
    fRows = new VIndexedList(kCellIndexLimit);
}

VCellRecords::~VCellRecords() {
    DestroyList(fColumns);
    DestroyList(fRows);
}

VCellColumn* VCellRecords::GetColumnRecord(int32_t column) const {
    return fColumns ? static_cast<VCellColumn*>(fColumns->GetItem(column)) : nullptr;
}

VCellRow* VCellRecords::GetRowRecord(int32_t row) const {
    return fRows ? static_cast<VCellRow*>(fRows->GetItem(row)) : nullptr;
}

int32_t VCellRecords::GetRowCapacity() const {
    return fRows ? fRows->GetCapacity() : 0;
}

// The new record has the default width and counts as default until something is put in it: a
// caller that then stores nothing has to call DropColumnIfDefault, as SetCellFrame does.
VCellColumn* VCellRecords::ColumnRecordMade(int32_t column, bool& made) {
    made = false;
    if (VCellColumn* record = GetColumnRecord(column)) return record;
    auto* record = new VCellColumn(kCellSizeDefault);
    if (!record) return nullptr;
    if (fColumns->SetItem(record, column) != 0) {
        delete record;
        return nullptr;
    }
    made = true;
    return record;
}

void VCellRecords::DropColumnIfDefault(int32_t column, VCellColumn* record) {
    if (record && record->IsDefault()) fColumns->DeleteItem(column, false);
}

bool VCellRecords::SetCellFrame(VView* view, int32_t column, int32_t row, VFrame* frame,
                                bool dispose) {
    if (!view || !Addressable(fColumns, column) || !Addressable(fRows, row)) return false;
    VCellColumn* record = GetColumnRecord(column);
    VCell* cell = record ? record->GetCell(row) : nullptr;
    VFrame* old = cell ? cell->FindFrameOfView(view) : nullptr;
    if (!frame) {
        if (old) LetGo(view, old, dispose);
        return true;
    }
    if (old == frame) return true;

    DetachFrame(frame);
    // Detaching may have pruned the cell and its record.
    bool madeRecord = false;
    record = ColumnRecordMade(column, madeRecord);
    if (!record) return false;
    cell = record->GetCell(row);
    if (!cell) {
        cell = fOwner ? fOwner->NewCell() : new VCell;
        if (!cell || record->SetCell(cell, row, GetRowCapacity()) != 0) {
            // The column record did not take the cell, so it is still owned here; deleting null
            // does nothing when no cell was made.
            delete cell;
            DropColumnIfDefault(column, record);
            return false;
        }
    }
    old = cell->FindFrameOfView(view);
    // The frame joins the view before the cell, so that leaving an earlier view cannot take
    // it out of this cell.
    frame->SetParent(view);
    if (!cell->AddFrame(frame)) {
        frame->SetParent(nullptr);
        PruneCell(column, row);
        return false;
    }
    VRect rect;
    if (fOwner) fOwner->GetCellRect(column, row, rect, true);
    frame->SetPosition(rect.GetLeft(), rect.GetTop(), true);
    frame->SetSize(rect.GetWidth(), rect.GetHeight(), true);
    // Goes last: the cell already holds the new frame, so taking the old one out does not leave it
    // empty and pruned.
    if (old) LetGo(view, old, dispose);
    return true;
}

void VCellRecords::LetGo(VView* view, VFrame* old, bool dispose) {
    // Out of the cell first, so that no record still points to the frame when it is deleted.
    DetachFrame(old);
    if (dispose) {
        old->PrepareToDie();
        delete old;
    } else if (old->GetParent() == view) {
        old->SetVisible(false);
        old->SetParent(nullptr);
    }
}

// Searches the row records, whose header cells can hold a frame, then the column records. The scan
// stops at the first holder because a frame is in at most one cell; returning there also means the
// iterator is not used again after its record was deleted.
void VCellRecords::DetachFrame(VFrame* frame) {
    if (!frame) return;
    if (fRows) {
        VIndexedIterator it(fRows);
        while (VObject* item = it.Next()) {
            auto* record = static_cast<VCellRow*>(item);
            if (!record->RemoveFrame(frame)) continue;
            if (record->IsDefault()) fRows->DeleteItem(it.GetIndex(), false);
            return;
        }
    }
    if (!fColumns) return;
    VIndexedIterator it(fColumns);
    while (VObject* item = it.Next()) {
        auto* record = static_cast<VCellColumn*>(item);
        if (!record->RemoveFrame(frame)) continue;
        DropColumnIfDefault(it.GetIndex(), record);
        return;
    }
}

void VCellRecords::PruneCell(int32_t column, int32_t row) {
    VCellColumn* record = GetColumnRecord(column);
    if (!record) return;
    record->PruneCell(row);
    DropColumnIfDefault(column, record);
}

void VCellRecords::DisposeRecords(VView* view) {
    if (fColumns) {
        VIndexedIterator it(fColumns);
        while (VObject* item = it.Next()) {
            auto* record = static_cast<VCellColumn*>(item);
            record->ReleaseAllFrames();
            record->DisposeCells(view, it.GetIndex());
        }
        DestroyList(fColumns);
    }
    if (fRows) {
        VIndexedIterator it(fRows);
        while (VObject* item = it.Next()) {
            auto* record = static_cast<VCellRow*>(item);
            record->ReleaseHeaderFrames();
            record->DisposeHeaderCell(view, it.GetIndex());
        }
        DestroyList(fRows);
    }
}
